#pragma once
// A window whose sheet has two pages with one entry each, for what typing
// reaches once the page is turned. Runs on the caller's thread until Done is
// pressed; a and b are the entries' variables.

#include "platform/rt/event.h"
#include "platform/rt/window.h"

namespace two_pages {

enum { Sheet = 1, TabA, TabB, OnA, OnB, Done };

inline void run(rt::String<10>& a, rt::String<10>& b) {
  rt::Window win(rt::WINDOW("Pages").at(0, 0, 160, 80).controls({
      rt::SHEET(Sheet, {rt::TAB(TabA, "&First", {rt::ENTRY(OnA, "@s10").at(10, 20, 60).use(a)}),
                        rt::TAB(TabB, "&Second", {rt::ENTRY(OnB, "@s10").at(10, 20, 60).use(b)})})
          .at(2, 2, 156, 60),
      rt::BUTTON(Done, "Done").at(110, 64, 40, 14),
  }));
  win.OPEN();
  while (win.ACCEPT())
    if (rt::EVENT() == rt::EVENT_Accepted && rt::FIELD() == Done) break;
  win.CLOSE();
}

}  // namespace two_pages
