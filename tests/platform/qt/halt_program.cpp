// A program whose second thread HALTs with the code given as its argument
// while its first thread waits in a window: the process ends with that code.
#include <cstdlib>
#include <string>

#include "platform/qt/desktop.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"

int main(int argc, char** argv) {
  const long code = argc > 1 ? std::atol(argv[1]) : 0;
  return qtui::runProgram(argc, argv, {}, [code] {
    rt::Window w(rt::WINDOW("Waiting").at(0, 0, 100, 40));
    w.OPEN();
    while (w.ACCEPT())
      if (rt::EVENT() == rt::EVENT_OpenWindow) rt::START([code](const std::vector<std::string>&) { rt::HALT(code); });
    w.CLOSE();
    return 0;
  });
}
