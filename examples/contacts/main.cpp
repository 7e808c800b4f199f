// The contacts examples as a program a person can open: an application frame
// whose menu starts the browse (with its form), the process and the
// preferences dialog, each on a thread of its own as generated programs do.

#include "examples/contacts/contacts.h"
#include "platform/rt/event.h"
#include "platform/rt/program.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#ifdef LM_EXAMPLE_DESKTOP
#include "platform/qt/desktop.h"
#endif

namespace {

enum { FileMenu = 1, BrowseItem, UpcaseItem, PreferencesItem, ExitItem };

int program() {
  rt::Window frame(rt::APPLICATION("Contacts Example").at(0, 0, 400, 260).resize().menubar({
      rt::MENU(FileMenu, "&File",
               {rt::ITEM(BrowseItem, "&Contacts"), rt::ITEM(UpcaseItem, "&Upcase Cities"),
                rt::ITEM(PreferencesItem, "&Preferences..."), rt::ITEM(ExitItem, "E&xit")}),
  }));
  frame.OPEN();
  while (frame.ACCEPT()) {
    if (rt::EVENT() != rt::EVENT_Accepted) continue;
    switch (rt::FIELD()) {
      case BrowseItem: rt::START([](const auto&) { examples::BrowseContacts(); }); break;
      case UpcaseItem: rt::START([](const auto&) { examples::UpcaseCities(); }); break;
      case PreferencesItem: rt::START([](const auto&) { examples::Preferences(); }); break;
      case ExitItem: frame.BREAK(); break;
    }
  }
  frame.CLOSE();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef LM_EXAMPLE_DESKTOP
  return qtui::runProgram(argc, argv, {}, program);
#else
  return rt::runProgram(argc, argv, {}, program);
#endif
}
