/*
 * Runs a modal date picker on the current target window: ASK sets defaults, lets SETUP and
 * TAKETEXTS adjust them, draws a month grid and then handles the window's events until a day cell,
 * Enter, Esc or the exit control closes it. Keys and buttons move the shown date by days, weeks,
 * months or years, and each move is clamped to 1801–2099 and redrawn. The result is the chosen
 * date, or the date passed in when cancelled (unless SELECTONCLOSE is set); RESPONSE and
 * SELECTEDDATE record the outcome.
 */
#include "platform/abc/calendar.h"

#include "platform/abc/equates.h"
#include "platform/rt/date.h"
#include "platform/rt/event.h"
#include "platform/rt/picture.h"

namespace abc {

namespace {
// 1 January 1801 and 31 December 2099.
long firstDate() { return rt::DATE(1, 1, 1801); }
long lastDate() { return rt::DATE(12, 31, 2099); }
long clampDate(long d) { return d < firstDate() ? firstDate() : d > lastDate() ? lastDate() : d; }
// Shifts by whole months, keeping the day where the target month has it: 31 January plus one month
// gives the last day of February.
long addMonths(long date, long months) {
  long m = rt::MONTH(date) - 1 + months, y = rt::YEAR(date);
  // Floor division, since C++ division truncates toward zero: March (m=2) minus 5 months gives
  // m=-3, so the year drops by (-3-11)/12 = -1 and m becomes 9+1 = October.
  y += m >= 0 ? m / 12 : (m - 11) / 12;
  m = ((m % 12) + 12) % 12 + 1;
  long d = std::min(rt::DAY(date), rt::daysInMonth(m, y));
  return clampDate(rt::DATE(m, d, y));
}
// The table's day (1 Monday .. 7 Sunday) of a runtime weekday (0 Sunday).
long tableDay(long weekday) { return weekday == 0 ? 7 : weekday; }
}  // namespace

CALENDARBASECLASS::CALENDARBASECLASS()
    : COLORSUNDAY(rt::COLOR_Red), COLORSATURDAY(rt::COLOR_Blue), COLOROTHER(rt::COLOR_Gray),
      COLORHOLIDAY(rt::COLOR_Green), monthNames(englishMonths()), dayNames(englishDays()) {}

const std::array<std::string, 12>& CALENDARBASECLASS::englishMonths() {
  static const std::array<std::string, 12> names{"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
  return names;
}

const std::array<std::string, 7>& CALENDARBASECLASS::englishDays() {
  static const std::array<std::string, 7> names{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  return names;
}

void CALENDARBASECLASS::header(rt::Window& w) {
  if (!CTRLSUN) return;
  // Column i shows the name of weekday FIRSTWEEKDAY+i, wrapping around: with FIRSTWEEKDAY 7 the
  // first column is "Sun", then "Mon".
  for (long i = 0; i < 7; ++i) w.set(CTRLSUN + i, rt::PROP_Text, dayNames[static_cast<std::size_t>((FIRSTWEEKDAY - 1 + i) % 7)]);
}

void CALENDARBASECLASS::draw(rt::Window& w, long shown) {
  long month = rt::MONTH(shown), year = rt::YEAR(shown);
  long first = rt::DATE(month, 1, year);
  // The grid starts on the first week day on or before the 1st.
  long lead = (tableDay(rt::dayOfWeek(first)) - FIRSTWEEKDAY + 7) % 7;
  long start = first - lead;
  if (CTRLMONTHYEAR)
    w.set(CTRLMONTHYEAR, rt::PROP_Text, monthNames[static_cast<std::size_t>(month - 1)] + " " + std::to_string(year));
  if (CTRLTHEDATE) w.set(CTRLTHEDATE, rt::PROP_Text, rt::FORMAT(static_cast<double>(shown), "@D6"));
  if (CTRLCURRTIME) w.set(CTRLCURRTIME, rt::PROP_Text, rt::FORMAT(static_cast<double>(rt::CLOCK()), "@T1"));
  if (!CTRLDAY1) return;
  // Fills every control from CTRLDAY1 to CTRLDAY42 as consecutive days; the colour test gives
  // other-month days precedence over holidays, and holidays over weekends.
  for (long i = 0; CTRLDAY1 + i <= CTRLDAY42; ++i) {
    long d = start + i;
    long feq = CTRLDAY1 + i;
    w.set(feq, rt::PROP_Text, std::to_string(rt::DAY(d)));
    long wd = rt::dayOfWeek(d);
    long color = rt::MONTH(d) != month ? COLOROTHER
                 : ISHOLIDAY(d)        ? COLORHOLIDAY
                 : wd == 0             ? COLORSUNDAY
                 : wd == 6             ? COLORSATURDAY
                                       : rt::COLOR_Black;
    w.set(feq, rt::PROP_FontColor, color);
    w.set(feq, rt::PROP_FontStyle, d == shown ? rt::FONT_bold : rt::FONT_regular);
  }
  // The shown date's offset from the grid start picks its cell.
  w.SELECT(CTRLDAY1 + (shown - start));
}

long CALENDARBASECLASS::ASK(std::string_view title, long date) {
  rt::Window* target = rt::TARGET();
  RESPONSE = RequestCancelled;
  if (!target || !target->isOpen()) return date;
  rt::Window& w = *target;
  // Sunday is set first so SETUP can override it; any out-of-range value it leaves falls back to
  // Sunday.
  FIRSTWEEKDAY = 7;
  SETUP();
  if (FIRSTWEEKDAY < 1 || FIRSTWEEKDAY > 7) FIRSTWEEKDAY = 7;
  header(w);
  // A zero or out-of-range date opens the grid on today, while result still starts as the date
  // passed in.
  long shown = date == 0 || date < firstDate() || date > lastDate() ? rt::TODAY() : date;
  if (XPOS || YPOS) {
    long x = XPOS;
    // With right alignment XPOS is taken as the window's right edge.
    if (RIGHTALIGNMENT) x -= w.getLong(0, rt::PROP_Width);
    w.set(0, rt::PROP_Xpos, x);
    w.set(0, rt::PROP_Ypos, YPOS);
  }
  w.set(0, rt::PROP_Text, rt::CLIP(title));
  TAKETEXTS();
  // Registering these keys as alerts makes them arrive as EVENT_AlertKey, handled below.
  for (long key : {rt::LeftKey, rt::RightKey, rt::UpKey, rt::DownKey, rt::PgUpKey, rt::PgDnKey,
                   rt::CtrlKey(rt::PgUpKey), rt::CtrlKey(rt::PgDnKey), rt::EnterKey, rt::EscKey})
    w.ALERT(key);
  draw(w, shown);
  long result = date;
  auto move = [&](long to) {
    shown = clampDate(to);
    draw(w, shown);
  };
  auto finish = [&](bool picked) {
    if (picked || SELECTONCLOSE) {
      RESPONSE = RequestCompleted;
      SELECTEDDATE = shown;
      result = shown;
    }
    // Posting the close event is what ends the ACCEPT loop.
    rt::POST(rt::EVENT_CloseWindow);
  };
  while (w.ACCEPT()) {
    long e = rt::EVENT(), f = rt::FIELD();
    if (e == rt::EVENT_AlertKey) {
      switch (rt::KEYCODE()) {
        case rt::LeftKey: move(shown - 1); break;
        case rt::RightKey: move(shown + 1); break;
        case rt::UpKey: move(shown - 7); break;
        case rt::DownKey: move(shown + 7); break;
        case rt::PgUpKey: move(addMonths(shown, -1)); break;
        case rt::PgDnKey: move(addMonths(shown, 1)); break;
        case rt::CtrlKey(rt::PgUpKey): move(addMonths(shown, -12)); break;
        case rt::CtrlKey(rt::PgDnKey): move(addMonths(shown, 12)); break;
        case rt::EnterKey: finish(true); break;
        case rt::EscKey: finish(false); break;
      }
      continue;
    }
    if (e == rt::EVENT_Timer && CTRLCURRTIME) {
      w.set(CTRLCURRTIME, rt::PROP_Text, rt::FORMAT(static_cast<double>(rt::CLOCK()), "@T1"));
      continue;
    }
    if (e != rt::EVENT_Accepted || f == 0) continue;
    if (CTRLDAY1 && f >= CTRLDAY1 && f <= CTRLDAY42) {
      // Recomputes the grid start exactly as draw does so a clicked cell maps to its date,
      // including days of the neighbouring months.
      long first = rt::DATE(rt::MONTH(shown), 1, rt::YEAR(shown));
      long lead = (tableDay(rt::dayOfWeek(first)) - FIRSTWEEKDAY + 7) % 7;
      shown = clampDate(first - lead + (f - CTRLDAY1));
      finish(true);
    } else if (f == CTRLEXIT) {
      finish(false);
    } else if (f == CTRLTODAY) {
      move(rt::TODAY());
    } else if (f == CTRLPREVMONTH) {
      move(addMonths(shown, -1));
    } else if (f == CTRLNEXTMONTH) {
      move(addMonths(shown, 1));
    } else if (f == CTRLPREVYEAR) {
      move(addMonths(shown, -12));
    } else if (f == CTRLNEXTYEAR) {
      move(addMonths(shown, 12));
    } else if (f == CTRLLESS7) {
      move(shown - 7);
    } else if (f == CTRLMORE7) {
      move(shown + 7);
    } else if (f == CTRLLESS15) {
      move(shown - 15);
    } else if (f == CTRLMORE15) {
      move(shown + 15);
    }
  }
  return result;
}

}  // namespace abc
