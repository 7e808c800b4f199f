/*
 * Builds the two calendar window layouts and runs the translatable date pickers on them.
 * P23_SCREEN lays out the large calendar: a title band, the day-name header, 42 day buttons
 * between two lines, and icon buttons for navigation. P24_SCREEN lays out the small one: a timer,
 * time and date strings, and text buttons in two columns. Each derived ASK opens its window,
 * points the base class's CTRL fields at that layout's control numbers, runs the base ASK, and
 * closes the window before returning the result.
 */
#include "strmgr/data/vxcalendar.h"

#include <memory>

#include "platform/rt/window.h"

namespace lm {

namespace {

// Module VXABUTIL: the two calendar windows.
namespace VXABUTIL {

// Control numbers run on from 1, and L_DAY42 = L_DAY1 + 41 reserves one number per day button.
// L_DAY1 is 12, so L_DAY42 is 53 and L_LINE2 is 54.
enum Large {
  L_BOXTITLEBACKGROUND = 1, L_BOXBODYBACKGROUND, L_MONTHYEAR, L_SUN, L_MON, L_TUE, L_WED, L_THU, L_FRI, L_SAT, L_LINE1,
  L_DAY1, L_DAY42 = L_DAY1 + 41, L_LINE2, L_TODAY, L_EXIT, L_PREVYEAR, L_PREVMONTH, L_LESS7, L_MORE7, L_NEXTMONTH,
  L_NEXTYEAR
};
// Here too L_DAY1... becomes S_DAY1 at 12 and S_DAY42 at 53, so the button numbers start at 54
// with S_TODAY.
enum Small {
  S_BOXBODYBACKGROUND = 1, S_CURRTIME, S_MONTHYEAR, S_THEDATE, S_SUN, S_MON, S_TUE, S_WED, S_THU, S_FRI, S_SAT,
  S_DAY1, S_DAY42 = S_DAY1 + 41, S_TODAY, S_PREVMONTH, S_NEXTMONTH, S_PREVYEAR, S_NEXTYEAR, S_LESS7, S_MORE7,
  S_LESS15, S_MORE15, S_EXIT
};

const char* const kDayTexts[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Works on its own copy of the declaration and returns it with the centre property set.
rt::ControlDecl centred(rt::ControlDecl c) { return c.prop(rt::PROP_Center, "1"); }

// The header's seven texts.
void dayNames(rt::WindowDecl& w, long sun, double top) {
  // Columns sit 22 apart and are 20 wide: Sunday at x 6, Saturday at x 138.
  for (long i = 0; i < 7; ++i) w.body.push_back(centred(rt::STRING(sun + i, kDayTexts[i]).at(6 + 22 * i, top, 20, 10)));
}
// The 42 day buttons, in rows of seven.
void days(rt::WindowDecl& w, long day1, double top) {
  // Column i % 7 and row i / 7. For example, i = 15 is column 1 (x 28) in row 2 (top + 28). Six
  // rows hold every month, since a 31-day month that starts on Saturday reaches the 37th cell.
  for (long i = 0; i < 42; ++i)
    w.body.push_back(rt::BUTTON(day1 + i, "").at(6 + 22 * (i % 7), top + 14 * (i / 7), 20, 13).skip());
}

rt::WindowDecl P23_SCREEN() {
  rt::WindowDecl w = rt::WINDOW("Calendar").at(0, 0, 166, 150).center().modal();
  w.body = {rt::BOX(L_BOXTITLEBACKGROUND).at(0, 0, 166, 20), rt::BOX(L_BOXBODYBACKGROUND).at(0, 20, 166, 112),
            centred(rt::STRING(L_MONTHYEAR, "").at(30, 4, 106, 12))};
  dayNames(w, L_SUN, 22);
  // Six rows of 14 starting at 34 end at 117, so the second line at 120 falls below the last row.
  w.body.push_back(rt::LINE(L_LINE1).at(4, 32, 158, 0));
  days(w, L_DAY1, 34);
  w.body.push_back(rt::LINE(L_LINE2).at(4, 120, 158, 0));
  w.body.push_back(rt::BUTTON(L_TODAY, "&Today").at(6, 132, 50, 14));
  w.body.push_back(rt::BUTTON(L_EXIT, "&Close").at(110, 132, 50, 14));
  struct Nav {
    long feq;
    const char* tip;
    const char* icon;
    double x;
  };
  // Three buttons sit at the left and three at the right of the top band, each 12 wide.
  for (const Nav& n : {Nav{L_PREVYEAR, "Previous Year", "VCRFIRST.ICO", 4}, Nav{L_PREVMONTH, "Previous Month", "VCRPRIOR.ICO", 16},
                       Nav{L_LESS7, "Previous Week", "VCRUP.ICO", 28}, Nav{L_MORE7, "Next Week", "VCRDOWN.ICO", 126},
                       Nav{L_NEXTMONTH, "Next Month", "VCRNEXT.ICO", 138}, Nav{L_NEXTYEAR, "Next Year", "VCRLAST.ICO", 150}})
    w.body.push_back(rt::BUTTON(n.feq, "").at(n.x, 4, 12, 12).icon(n.icon).tip(n.tip).skip());
  return w;
}

rt::WindowDecl P24_SCREEN() {
  rt::WindowDecl w = rt::WINDOW("Calendar").at(0, 0, 166, 200).center().modal().timer(100);
  w.body = {rt::BOX(S_BOXBODYBACKGROUND).at(0, 0, 166, 200), rt::STRING(S_CURRTIME, "").at(4, 4, 60, 10),
            centred(rt::STRING(S_MONTHYEAR, "").at(30, 16, 106, 12)), rt::STRING(S_THEDATE, "").at(100, 4, 62, 10)};
  dayNames(w, S_SUN, 30);
  days(w, S_DAY1, 42);
  // These are laid out in pairs: an even index goes at x 6 and an odd one at x 86.
  const std::pair<long, const char*> buttons[] = {
      {S_TODAY, "&Today"},   {S_PREVMONTH, "- Month"}, {S_NEXTMONTH, "+ &Month"}, {S_PREVYEAR, "- Year"},
      {S_NEXTYEAR, "+ &Year"}, {S_LESS7, "- 7 Day"},   {S_MORE7, "+ 7 &Day"},   {S_LESS15, "- 15 Days"},
      {S_MORE15, "+ 15 Days"}, {S_EXIT, "&Close"}};
  double y = 130;
  int i = 0;
  for (auto [feq, text] : buttons) {
    w.body.push_back(rt::BUTTON(feq, text).at(i % 2 ? 86 : 6, y, 74, 12));
    // y moves down only after the right-hand button. Buttons 0 and 1 sit at 130 and button 2 at
    // 143, so ten buttons make five rows ending at 194.
    if (i++ % 2) y += 13;
  }
  return w;
}

}  // namespace VXABUTIL

}  // namespace

void VXCALENDARBASECLASS::TRANSLATE(std::array<std::string, 12>& months, std::array<std::string, 7>& days) {
  if (!TRANSLATOR) return;
  // Each name is clipped before translation, so trailing blanks play no part in the lookup. The
  // window's texts are translated last.
  for (auto& m : months) m = TRANSLATOR->TranslateString(rt::CLIP(m));
  for (auto& d : days) d = TRANSLATOR->TranslateString(rt::CLIP(d));
  TRANSLATOR->TranslateWindow();
}

void VXCALENDARBASECLASS::TAKETEXTS() {
  // Each opening starts from the English names, so nothing is translated twice.
  monthNames = englishMonths();
  dayNames = englishDays();
  TRANSLATE(monthNames, dayNames);
}

long VXCALENDARBASECLASS::ASK(std::string_view title, long date) { return CALENDARBASECLASS::ASK(title, date); }

long VXCALENDARCLASS::ASK(std::string_view title, long date) {
  using namespace VXABUTIL;
  rt::Window w(P23_SCREEN());
  w.OPEN();
  // Zero marks a control this layout lacks: the current time, the date and the ±15-day buttons.
  CTRLTITLEBG = L_BOXTITLEBACKGROUND, CTRLBODYBG = L_BOXBODYBACKGROUND, CTRLCURRTIME = 0, CTRLMONTHYEAR = L_MONTHYEAR;
  CTRLTHEDATE = 0, CTRLSUN = L_SUN, CTRLDAY1 = L_DAY1, CTRLDAY42 = L_DAY42, CTRLTODAY = L_TODAY, CTRLEXIT = L_EXIT;
  CTRLPREVYEAR = L_PREVYEAR, CTRLPREVMONTH = L_PREVMONTH, CTRLLESS7 = L_LESS7, CTRLMORE7 = L_MORE7;
  CTRLNEXTMONTH = L_NEXTMONTH, CTRLNEXTYEAR = L_NEXTYEAR, CTRLLESS15 = 0, CTRLMORE15 = 0;
  long result = VXCALENDARBASECLASS::ASK(title, date);
  w.CLOSE();
  return result;
}

long VXCALENDARSMALLCLASS::ASK(std::string_view title, long date) {
  using namespace VXABUTIL;
  rt::Window w(P24_SCREEN());
  w.OPEN();
  // The small layout has no title band, so CTRLTITLEBG is 0. The clock, the date and the ±15
  // buttons are real controls here.
  CTRLTITLEBG = 0, CTRLBODYBG = S_BOXBODYBACKGROUND, CTRLCURRTIME = S_CURRTIME, CTRLMONTHYEAR = S_MONTHYEAR;
  CTRLTHEDATE = S_THEDATE, CTRLSUN = S_SUN, CTRLDAY1 = S_DAY1, CTRLDAY42 = S_DAY42, CTRLTODAY = S_TODAY;
  CTRLEXIT = S_EXIT, CTRLPREVYEAR = S_PREVYEAR, CTRLPREVMONTH = S_PREVMONTH, CTRLLESS7 = S_LESS7, CTRLMORE7 = S_MORE7;
  CTRLNEXTMONTH = S_NEXTMONTH, CTRLNEXTYEAR = S_NEXTYEAR, CTRLLESS15 = S_LESS15, CTRLMORE15 = S_MORE15;
  long result = VXCALENDARBASECLASS::ASK(title, date);
  w.CLOSE();
  return result;
}

}  // namespace lm
