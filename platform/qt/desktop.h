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
//     return qtui::runProgram(argc, argv, [] { return program(); });
//   }

#include <functional>

namespace qtui {

// The one switch every program uses: the desktop backend when a display is
// there (DISPLAY or WAYLAND_DISPLAY set, or QT_QPA_PLATFORM names one), the
// headless one otherwise or when LM_BACKEND=headless.
bool desktopChosen();

// Runs the program with the backend the switch chooses and gives its exit
// code: the program's result, or the code of a HALT on any thread. With the
// desktop backend this thread runs Qt's loop and gives up its runtime number,
// so that the program is thread 1.
int runProgram(int argc, char** argv, std::function<int()> program);

// Installs the desktop backend and responder on a running QApplication (this
// must be its thread): what runProgram does, for tests that own the
// application. HALT on any thread then ends Qt's loop with its code.
void install();
void uninstall();

}  // namespace qtui
