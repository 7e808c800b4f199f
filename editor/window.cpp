/*
 * Wraps each window's life: prepare() names the procedure and adds the translator, openWindow()
 * then opens the window at its saved position, and Kill() saves that position and restores the
 * caller's name.
 */
#include "editor/window.h"

#include "editor/lmta.h"

namespace lmta {

long LmtaWindow::prepare() {
  GlobalErrors.SetProcedureName(procedure_);
  caller_ = rt::procedureName();
  rt::setProcedureName(procedure_);
  if (long r = WindowManager::Init()) return r;
  Errors = &GlobalErrors;
  AddItem(lmta::Translator);
  return abc::Level_Benign;
}

long LmtaWindow::openWindow(rt::Window& w) {
  if (long r = prepare()) return r;
  Open(w);
  INIMgr.Fetch(procedure_, w);
  return abc::Level_Benign;
}

long LmtaWindow::Kill() {
  // Read before the base Kill, so the position saved is that of the window as it was opened.
  rt::Window* w = window;
  bool opened = Opened;
  if (long r = WindowManager::Kill()) return r;
  if (opened && w) INIMgr.Update(procedure_, *w);
  GlobalErrors.SetProcedureName();
  rt::setProcedureName(caller_);
  return abc::Level_Benign;
}

}  // namespace lmta
