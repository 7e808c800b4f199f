#pragma once
// The desktop backend: the runtime's windows shown as Qt widgets.
//
// Qt's event loop runs on the process's main thread; the program's first
// procedure runs as runtime thread 1 on a thread of its own, and every
// runtime thread keeps running its own ACCEPT loops. The GUI thread sees a
// window only through the snapshots its thread hands over, posts the user's
// actions without waiting, and never waits on a runtime thread. Boxes and
// dialogs open window-modal to the asking thread's window without blocking
// the GUI thread; the asking thread waits for the answer.
//
//   int main(int argc, char** argv) {
//     return qtui::runProgram(argc, argv, {lm::translationLibrary()}, [] { return program(); });
//   }

#include <functional>
#include <vector>

#include "platform/rt/program.h"

namespace qtui {

// The one switch every program uses: the desktop backend when a display is
// there (DISPLAY or WAYLAND_DISPLAY set, or QT_QPA_PLATFORM names one), the
// headless one otherwise or when LM_BACKEND=headless.
bool desktopChosen();

// rt::runProgram with the backend the switch chooses; gives the exit code:
// what main returned, or the code of a HALT on any thread. With the desktop
// backend this thread runs Qt's loop and is no runtime thread; main runs as
// thread 1 on a thread of its own, and when the loop ends (main returned or
// a thread HALTed) the ACCEPT loops still running end and open boxes are
// cancelled.
int runProgram(int argc, char** argv, const std::vector<rt::Library>& libraries, const std::function<int()>& main);

// Installs the desktop backend and responder on a running QApplication (this
// must be its thread): what runProgram does, for tests that own the
// application. HALT on any thread then ends Qt's loop with its code.
void install();
void uninstall();

}  // namespace qtui
