/*
 * Tests for the large and small calendar dialogs. Each test runs ASK on its own thread through the
 * test driver, finds the window by its title, reads control texts by the field numbers below, and
 * presses buttons or sends keys. Once the thread ends, the test checks the date ASK returned. A
 * translator added to one calendar changes only that calendar's month, day-name and button texts.
 */
#include "strmgr/data/vxcalendar.h"

#include <gtest/gtest.h>

#include "platform/abc/equates.h"
#include "platform/abc/translator.h"
#include "platform/rt/date.h"
#include "platform/rt/driver.h"
#include "support/temp_folder.h"

namespace {

// Large calendar: month-year 3, day names from 4, day buttons from 12, Close 56.
// Small: previous month 55, Close 63.
enum { MonthYear = 3, Sun = 4, Sat = 10, Day1 = 12, LargeToday = 55, LargeExit = 56 };
// Field numbers for the small calendar, whose day names start one field later than the large
// one's.
enum { SmallMonthYear = 3, SmallSun = 5, SmallPrevMonth = 55, SmallExit = 63 };

using Calendar = TempFolderTest;

TEST_F(Calendar, ATranslatedHeaderAndAPickedDate) {
  abc::TranslatorClass french;
  french.AddTranslation("March", "Mars");
  french.AddTranslation("Sun", "Dim");
  french.AddTranslation("Sat", "Sam");
  french.AddTranslation("&Today", "&Aujourd'hui");
  const long given = rt::DATE(3, 15, 2026);  // 1 March 2026 is a Sunday: the grid starts on it
  long picked = 0, response = 0, plain = 0;
  rt::TestDriver d;
  long t = d.start("Calendar", [&] {
    lm::VXCALENDARCLASS cal;
    cal.ADDITEM(french);
    // ASK blocks until the window closes and returns the date picked, so the result is read only
    // after waitThreadEnd.
    picked = cal.ASK("Pick a day", given);
    response = cal.RESPONSE;
    // Another calendar without a translator keeps the English names.
    lm::VXCALENDARSMALLCLASS other;
    plain = other.ASK("Plain", given);
  });
  rt::WindowRef w = d.waitWindow("Pick a day");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(MonthYear, rt::PROP_Text), "Mars 2026");
  EXPECT_EQ(w.get(Sun, rt::PROP_Text), "Dim");
  EXPECT_EQ(w.get(Sun + 1, rt::PROP_Text), "Mon");
  EXPECT_EQ(w.get(Sat, rt::PROP_Text), "Sam");
  EXPECT_EQ(w.get(LargeToday, rt::PROP_Text), "&Aujourd'hui");
  EXPECT_EQ(w.get(Day1, rt::PROP_Text), "1");
  // Day1 + 19 is the twentieth day button. The grid starts on Sunday 1 March, so this is 20 March,
  // the date checked at the end.
  ASSERT_TRUE(d.press(w, Day1 + 19));
  ASSERT_TRUE(d.waitClosed(w));

  rt::WindowRef s = d.waitWindow("Plain");
  ASSERT_TRUE(s);
  EXPECT_EQ(s.get(SmallMonthYear, rt::PROP_Text), "March 2026");
  EXPECT_EQ(s.get(SmallSun, rt::PROP_Text), "Sun");
  // The previous-month button changes only the month shown; the date ASK returns is untouched.
  ASSERT_TRUE(d.press(s, SmallPrevMonth));
  EXPECT_EQ(s.get(SmallMonthYear, rt::PROP_Text), "February 2026");
  ASSERT_TRUE(d.press(s, SmallExit));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(picked, rt::DATE(3, 20, 2026));
  EXPECT_EQ(response, abc::RequestCompleted);
  EXPECT_EQ(plain, given) << "closed without a pick: the given date";
}

TEST_F(Calendar, KeysMoveTheShownDateAndAMondayWeekStartsTheGrid) {
  struct MondayFirst : lm::VXCALENDARCLASS {
    // FIRSTWEEKDAY set in SETUP makes Monday the first column, so the Sun field shows "Mon" and
    // the Sat field shows "Sun".
    void SETUP() override { FIRSTWEEKDAY = 1; }
  };
  long picked = 0;
  rt::TestDriver d;
  long t = d.start("Calendar", [&] {
    MondayFirst cal;
    picked = cal.ASK("Keys", rt::DATE(1, 31, 2026));
  });
  rt::WindowRef w = d.waitWindow("Keys");
  ASSERT_TRUE(w);
  EXPECT_EQ(w.get(Sun, rt::PROP_Text), "Mon");
  EXPECT_EQ(w.get(Sat, rt::PROP_Text), "Sun");
  // 1 January 2026 is a Thursday: three days of December lead.
  EXPECT_EQ(w.get(Day1, rt::PROP_Text), "29");
  ASSERT_TRUE(d.key(w, Day1, rt::PgDnKey));  // 31 January + a month: the end of February
  EXPECT_EQ(w.get(MonthYear, rt::PROP_Text), "February 2026");
  // From 28 February, one day right crosses into March, and the header follows. Enter then picks 1
  // March.
  ASSERT_TRUE(d.key(w, Day1, rt::RightKey));
  EXPECT_EQ(w.get(MonthYear, rt::PROP_Text), "March 2026");
  ASSERT_TRUE(d.key(w, Day1, rt::EnterKey));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(picked, rt::DATE(3, 1, 2026));
}

}  // namespace
