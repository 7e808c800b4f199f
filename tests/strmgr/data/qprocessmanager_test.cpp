/*
 * Drives a queue-processing job inside a real window under a manual clock. The fixture fills an
 * rt::Queue of numbered rows, opens a window with a percentage text, a progress bar and cancel and
 * pause buttons, and hands them to the job through SETCONTROLS. It then pumps every event through
 * TAKEEVENT. The Job subclass records each row it takes and counts the completed and no-records
 * hooks while still calling the base versions; when skipAll is set, VALIDATERECORD returning 1
 * refuses every row. The tests check the percentages shown, closing or keeping the window at the
 * end, pausing, cancelling and refused rows.
 */
#include "strmgr/data/qprocessmanager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/event.h"
#include "platform/rt/window.h"
#include "support/temp_folder.h"

namespace {

// Field numbers of the window's controls, passed to SETCONTROLS in the order bar, cancel, percent,
// pause.
enum { Percent = 1, Bar, Cancel, Pause };

struct Row {
  long N = 0;
};

struct Job : lm::QUEUEPROCESSMANAGERCLASS {
  std::vector<long> taken;
  rt::Queue<Row>* rows = nullptr;
  bool skipAll = false;
  int completed = 0, empty = 0;
  // Reads N from the queue's current record at the moment the job takes it, so `taken` shows the
  // order in which rows were processed.
  void TAKERECORD() override { taken.push_back(rows->N); }
  void TAKECOMPLETED() override {
    ++completed;
    QUEUEPROCESSMANAGERCLASS::TAKECOMPLETED();
  }
  void TAKENORECORDS() override {
    ++empty;
    QUEUEPROCESSMANAGERCLASS::TAKENORECORDS();
  }
  // A refused row is not passed to TAKERECORD but still counts toward progress, as
  // RefusedItemsCountButAreNotTaken shows.
  rt::BYTE VALIDATERECORD() override { return skipAll ? 1 : 0; }
};

class QueueJob : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Every test runs against a manual clock starting at 0; TearDown removes it again.
    rt::setClock(std::make_shared<rt::ManualClock>(0));
  }
  void TearDown() override {
    rt::setClock(nullptr);
    TempFolderTest::TearDown();
  }
  // Adds rows numbered 1..n, then points the job at the queue so TAKERECORD can read each row's N.
  void fill(long n) {
    for (long i = 1; i <= n; ++i) {
      rows.N = i;
      rows.ADD();
    }
    job.rows = &rows;
  }
  // Opens the window, starts the job in it (INIT ... RUN, then `setup`) and
  // runs the loop until the window closes, the job ends with the window kept
  // open, or `ticks` timer events have passed; `after` sees every event once
  // the job has handled it. Gives the texts the percentage control showed.
  std::vector<std::string> run(long perCycle, long ticks, const std::function<void()>& setup = {},
                               const std::function<void()>& after = {}) {
    rt::Window w(rt::WINDOW("Job").at(0, 0, 100, 60).controls({
        rt::STRING(Percent, "").at(4, 4, 60, 10),
        rt::PROGRESS(Bar).at(4, 16, 90, 8),
        rt::BUTTON(Cancel, "Cancel").at(4, 30, 40, 14),
        rt::BUTTON(Pause, "Pause").at(50, 30, 40, 14),
    }));
    w.OPEN();
    // The order matters: RUN sets CLOSEWINDOWATEND again, so `setup` runs after RUN to override
    // it, and OPEN comes last.
    job.INIT(rows);
    job.SETCONTROLS("done", Bar, Cancel, Percent, Pause);
    job.RUN();
    job.SETPROGRESSLIMITS(10, perCycle);
    if (setup) setup();
    job.OPEN();
    // The initial text is recorded first, so afterwards only changes are added.
    std::vector<std::string> shown{w.get(Percent, rt::PROP_Text)};
    long n = 0;
    closed = false;
    while (w.ACCEPT()) {
      job.TAKEEVENT();
      if (shown.back() != w.get(Percent, rt::PROP_Text)) shown.push_back(w.get(Percent, rt::PROP_Text));
      if (rt::EVENT() == rt::EVENT_CloseWindow) closed = true;
      // Notes whether the window timer was still set on an event seen after the job had finished.
      if (job.PROGRESSCANCELLED) timerAfterEnd = w.getLong(0, rt::PROP_Timer) != 0;
      // A job that ends but keeps its window open sends no close event, so the loop has to leave
      // on its own.
      if (job.PROGRESSCANCELLED && !job.CLOSEWINDOWATEND) break;
      // `ticks` bounds the run, so a job that never ends still stops.
      if (rt::EVENT() == rt::EVENT_Timer && ++n >= ticks) break;
      if (after) after();
    }
    // The bar is read before CLOSE.
    bar = w.getLong(Bar, rt::PROP_Progress);
    w.CLOSE();
    return shown;
  }
  rt::Queue<Row> rows;
  Job job;
  bool closed = false, timerAfterEnd = false;
  long bar = -1;
};

TEST_F(QueueJob, TicksTakeTheirShareAndShowTruncatedPercentages) {
  fill(3);
  auto shown = run(2, 10);
  // Three rows at two per tick: the first tick takes 2 of 3, which shows as 66% because the value
  // is truncated, not rounded; the second tick takes the last row and shows 100%.
  EXPECT_EQ(shown, (std::vector<std::string>{"0% done", "66% done", "100% done"}));  // seen after each tick
  EXPECT_EQ(job.taken, (std::vector<long>{1, 2, 3}));
  EXPECT_TRUE(closed);
  EXPECT_EQ(bar, 100);
  EXPECT_EQ(job.PROGRESSCANCELLED, 1);
  EXPECT_FALSE(timerAfterEnd);
}

TEST_F(QueueJob, AJobOfWholeTicksCompletesAndTheTimerStops) {
  fill(4);
  job.SETCLOSEWINDOW(0);
  // RUN re-arms the close flag, so it is cleared again in setup. Four rows at two per tick end
  // exactly on a tick: TAKECOMPLETED runs once and TAKENORECORDS never runs.
  run(2, 10, [&] { job.SETCLOSEWINDOW(0); });
  EXPECT_EQ(job.taken.size(), 4u);
  EXPECT_EQ(job.completed, 1);
  EXPECT_EQ(job.empty, 0);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(timerAfterEnd) << "no ticks after the end";
}

TEST_F(QueueJob, AnEmptyQueueEndsAtTheFirstTick) {
  auto shown = run(2, 5);
  EXPECT_EQ(shown.front(), "0% done");
  EXPECT_TRUE(job.taken.empty());
  EXPECT_EQ(job.empty, 1);
  EXPECT_TRUE(closed);
}

TEST_F(QueueJob, PauseRestsUntilTheCallerResumesAndCancelEndsTheJob) {
  fill(10);
  size_t takenAtPause = 0;
  bool resumed = false, cancelled = false;
  // One row per tick. At two rows taken, Pause is pressed twice; the second press is where the
  // test checks that the job is still paused and then resumes it. At five rows, Cancel is pressed.
  auto shown = run(1, 30, {}, [&] {
    if (rt::EVENT() == rt::EVENT_Timer && job.taken.size() == 2 && !job.ISPAUSED() && !resumed) {
      rt::POST(rt::EVENT_Accepted, Pause);
      rt::POST(rt::EVENT_Accepted, Pause);  // a second press while paused does nothing
    } else if (rt::EVENT() == rt::EVENT_Accepted && rt::FIELD() == Pause && !resumed) {
      if (takenAtPause) {
        // Still paused after the second press and after ticks had their chance.
        EXPECT_EQ(job.ISPAUSED(), 1);
        EXPECT_EQ(job.taken.size(), takenAtPause);
        job.SETPAUSE();  // the caller resumes; the next event restarts the timer
        resumed = true;
        rt::POST(rt::EVENT_User);
      }
      // Both presses pass here, and the value stays 2 because nothing is taken while the job is
      // paused.
      takenAtPause = job.taken.size();
    } else if (rt::EVENT() == rt::EVENT_Timer && job.taken.size() == 5 && !cancelled) {
      cancelled = true;
      rt::POST(rt::EVENT_Accepted, Cancel);
    }
  });
  EXPECT_TRUE(resumed);
  EXPECT_EQ(takenAtPause, 2u);
  EXPECT_EQ(job.PROGRESSCANCELLED, 1);
  EXPECT_TRUE(closed);
  EXPECT_EQ(job.taken.size(), 5u);
  // Five of ten rows were taken, so the last text is 50%.
  EXPECT_EQ(shown.back(), "50% done");
}

TEST_F(QueueJob, RefusedItemsCountButAreNotTaken) {
  fill(2);
  job.skipAll = true;
  // Both rows are refused, yet the percentage still reaches 100%.
  auto shown = run(5, 5);
  EXPECT_TRUE(job.taken.empty());
  EXPECT_EQ(shown.back(), "100% done");
}

TEST_F(QueueJob, RunUndoesAnEarlierCloseWindowSetting) {
  fill(1);
  job.SETCLOSEWINDOW(0);
  run(5, 4, [&] { EXPECT_EQ(job.CLOSEWINDOWATEND, 1) << "RUN sets it again"; });
  EXPECT_TRUE(closed);
  job.SETCLOSEWINDOW(0);
  // Clearing the flag after RUN, in setup, keeps the window open, and the job still ends with
  // PROGRESSCANCELLED set.
  run(5, 4, [&] { job.SETCLOSEWINDOW(0); });
  EXPECT_FALSE(closed) << "kept open at the end";
  EXPECT_EQ(job.PROGRESSCANCELLED, 1);
}

}  // namespace
