/*
 * Runs a form over one record. Init opens the primary file through its relation manager and
 * answers a delete at once. For insert and change it primes the record, keeps every bound
 * control's value in Saved, and opens the window; a view also disables its editable controls. On
 * OK, TakeCompleted writes the record, and Changed compares against Saved to skip writing an
 * unchanged one. Kill puts Saved back unless the form completed, closes what Init opened and
 * stores the window position, so it relies on the state Init set.
 */
#include "platform/abc/form.h"

#include "platform/abc/errors.h"
#include "platform/abc/filemanager.h"
#include "platform/abc/ini.h"

namespace abc {

namespace {
// Controls through which a user changes a value.
bool editable(long type) {
  switch (type) {
    case rt::CREATE_entry: case rt::CREATE_text: case rt::CREATE_spin: case rt::CREATE_combo:
    case rt::CREATE_check: case rt::CREATE_option: case rt::CREATE_radio: case rt::CREATE_droplist:
    case rt::CREATE_dropcombo: case rt::CREATE_list: case rt::CREATE_slider:
      return true;
    default:
      return false;
  }
}
}  // namespace

long FormManager::Init() {
  if (Errors) Errors->SetProcedureName(ProcedureName);
  if (long r = WindowManager::Init()) return r;
  filesOpened_ = false;
  Saved.Kill();
  if (Primary) {
    if (long r = Primary->Open()) return r;
    // Set only after a successful open, so Kill closes the primary file just when this Init opened
    // it; an early return before this leaves nothing to close.
    filesOpened_ = true;
  }
  if (UpdateFile && UpdateFile->File) AddHistoryFile(*UpdateFile->File);
  if (Request == DeleteRecord) {
    // Deleting shows no form: the delete (with its confirmation) answers at once.
    Response = TakeDelete();
    return Level_Notify;
  }
  // Only insert is primed by PrimeUpdate (change passes as Level_Benign); a refused prime returns
  // Level_Notify before the window opens, so no values are kept.
  if (Request != ViewRecord && PrimeUpdate() != Level_Benign) return Level_Notify;

  rt::Window& w = *FormWindow;
  Saved.Init();
  // Each control bound to a variable adds one pair, so Changed and the restore in Kill cover
  // exactly the values the window shows.
  for (long feq : w.controlOrder())
    if (rt::AnyRef use = w.useOf(feq); use.bound()) Saved.AddItem(use);

  Open(w);
  if (Ini && !ProcedureName.empty()) Ini->Fetch(ProcedureName, w);
  if (Request == ViewRecord) {
    InsertAllowed = ChangeAllowed = DeleteAllowed = false;
    if (OkControl) w.HIDE(OkControl);
    OkControl = 0;
    for (long feq : w.controlOrder())
      if (editable(w.getLong(feq, rt::PROP_Type)) && w.useOf(feq).bound()) w.DISABLE(feq);
  }
  if (CancelControl) AddItem(CancelControl, RequestCancelled);
  Toolbar.Init(*this);
  FormTarget->Request = Request;
  AddItem(Toolbar);
  Toolbar.AddTarget(*FormTarget, 0);
  if (TakeWindowOpened() != Level_Benign) return Level_Notify;
  return Level_Benign;
}

void FormManager::Ask() {
  if (window && window->isOpen()) {
    ActionMessage = Request == ViewRecord     ? ViewMessage
                    : Request == InsertRecord ? InsertMessage
                    : Request == ChangeRecord ? ChangeMessage
                                              : std::string();
    if (!ActionMessage.empty()) window->set(ActionControl, rt::PROP_Text, ActionMessage);
  }
  WindowManager::Ask();
}

long FormManager::PrimeUpdate() {
  if (Request != InsertRecord) return Level_Benign;
  if (UpdateFile && UpdateFile->PrimeRecord() != Level_Benign) return Level_Notify;
  PrimeFields();
  return Level_Benign;
}

bool FormManager::Changed() const {
  for (const auto& p : Saved.List)
    if (p.Left.get() != p.Right.get()) return true;
  return false;
}

long FormManager::TakeCompleted() {
  if (Request != InsertRecord && Request != ChangeRecord) return WindowManager::TakeCompleted();
  Update();
  long level = Level_Benign;
  if (Request == InsertRecord) level = UpdateFile ? UpdateFile->Insert() : Level_Benign;
  else if (Changed()) level = Primary ? Primary->Update() : UpdateFile ? UpdateFile->Update() : Level_Benign;
  // A refused insert or update returns without completing, so the window stays open and the
  // response does not become RequestCompleted.
  if (level != Level_Benign) return Level_Benign;  // reported; the form stays open
  return WindowManager::TakeCompleted();
}

long FormManager::TakeDelete() {
  if (!Primary) return RequestCancelled;
  return Primary->Delete(true) == Level_Benign ? RequestCompleted : RequestCancelled;
}

long FormManager::Run() {
  long response = WindowManager::Run();
  return Request == ViewRecord ? RequestCancelled : response;
}

long FormManager::Kill() {
  if (long r = WindowManager::Kill()) return r;
  // A form left without saving gives the buffer back as it found it.
  if (Response != RequestCompleted && Request != DeleteRecord) Saved.AssignRightToLeft();
  if (filesOpened_) Primary->Close();
  filesOpened_ = false;
  if (Opened && Ini && !ProcedureName.empty()) Ini->Update(ProcedureName, *FormWindow);
  if (Errors) Errors->SetProcedureName();
  return Level_Benign;
}

}  // namespace abc
