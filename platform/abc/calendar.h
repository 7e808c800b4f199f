#pragma once
// The class library's date picker: a month grid of 42 day buttons with
// navigation buttons, run on a window the caller has opened. The caller (or a
// derived class) names the window's controls through the CTRL fields; a field
// left 0 means the window has no such control. Day buttons and day-name texts
// are consecutive equates from CTRLDAY1 and CTRLSUN.
//
//   abc::CALENDARBASECLASS cal;
//   rt::Window w(myCalendarWindow);  w.OPEN();
//   cal.CTRLDAY1 = Day1; cal.CTRLDAY42 = Day42; cal.CTRLMONTHYEAR = MonthYear; ...
//   long picked = cal.ASK("Due date", rt::TODAY());
//   w.CLOSE();
//
// ASK: FIRSTWEEKDAY 7 (Sunday) then SETUP, which may change it; the header
// from the day-name table starting there; the start date (today when the
// given one is 0 or outside 1801-2099); placement and title; TAKETEXTS (a
// derived class's chance to change the name tables and the window's texts);
// then the grid and the loop. A day button or Enter picks its date (RESPONSE
// RequestCompleted, the date returned); Close or Esc returns the given date
// (RequestCancelled), or the shown one when SELECTONCLOSE is set. Left and
// Right move a day, Up and Down a week, PgUp and PgDn a month, with Ctrl a year.

#include <array>
#include <string>
#include <string_view>

#include "platform/rt/types.h"
#include "platform/rt/window.h"

namespace abc {

class CALENDARBASECLASS {
 public:
  CALENDARBASECLASS();
  virtual ~CALENDARBASECLASS() = default;

  rt::SHORT CTRLEXIT = 0, CTRLTODAY = 0, CTRLDAY1 = 0, CTRLDAY42 = 0, CTRLPREVMONTH = 0, CTRLNEXTMONTH = 0,
            CTRLPREVYEAR = 0, CTRLNEXTYEAR = 0, CTRLMORE7 = 0, CTRLLESS7 = 0, CTRLMORE15 = 0, CTRLLESS15 = 0,
            CTRLCURRTIME = 0, CTRLMONTHYEAR = 0, CTRLTHEDATE = 0, CTRLTITLEBG = 0, CTRLBODYBG = 0, CTRLSUN = 0;
  rt::LONG XPOS = 0, YPOS = 0;
  rt::BYTE RESPONSE = 0;
  rt::BYTE FIRSTWEEKDAY = 7;  // 1 Monday .. 7 Sunday
  rt::LONG SELECTEDDATE = 0;
  rt::LONG COLORSUNDAY, COLORSATURDAY, COLOROTHER, COLORHOLIDAY;
  rt::BYTE SELECTONCLOSE = 0, RIGHTALIGNMENT = 0;

  // The dialog on the thread's current window; gives the chosen date.
  virtual long ASK(std::string_view title, long date);
  virtual void SETUP() {}
  virtual bool ISHOLIDAY(long date) {
    (void)date;
    return false;
  }

  // The name tables the dialog shows: month 1-12 and day 1 (Monday) to 7 (Sunday).
  static const std::array<std::string, 12>& englishMonths();
  static const std::array<std::string, 7>& englishDays();

 protected:
  // The tables this object shows; a derived class may change its own copies.
  std::array<std::string, 12> monthNames;
  std::array<std::string, 7> dayNames;
  // Called once the window has its header, placement and title, before the
  // grid is drawn.
  virtual void TAKETEXTS() {}

 private:
  void header(rt::Window& w);
  void draw(rt::Window& w, long shown);
};

}  // namespace abc
