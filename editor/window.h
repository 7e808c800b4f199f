#pragma once
// What every window of the editor does around its own steps: it names itself
// to GlobalErrors and to the runtime, uses the window translator, restores its
// position from lmta.INI under its procedure name when it opens and saves it
// there when it closes.
//
//   struct About : LmtaWindow {
//     rt::Window w{...};
//     About() : LmtaWindow("About") {}
//     long Init() override { return openWindow(w); }
//   };

#include <string>

#include "platform/abc/windowmanager.h"
#include "platform/rt/window.h"

namespace lmta {

class LmtaWindow : public abc::WindowManager {
 public:
  explicit LmtaWindow(std::string procedure) : procedure_(std::move(procedure)) {}
  long Kill() override;
  const std::string& procedure() const { return procedure_; }

 protected:
  // The steps before the window opens (named, the platform's Init, error
  // manager and translator); non-zero when the procedure is not to run.
  long prepare();
  // prepare(), then the window opened at its saved position.
  long openWindow(rt::Window& w);

 private:
  std::string procedure_;
  std::string caller_;  // the name the thread's windows registered under before
};

}  // namespace lmta
