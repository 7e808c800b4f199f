/*
 * Tests the tracing object. INIT decides from its second argument, or from the /Debuger
 * command-line switch, whether tracing is active. DEBUGOUT writes "`program - procedure - message"
 * lines and can raise a Continue/Halt box. KILL writes the end line. The Tracer fixture collects
 * every trace line in `lines` and answers boxes through a headless responder whose scripted
 * replies stand for the user. It restores the saved command line afterwards, so one test's switch
 * never leaks into the next.
 */
#include "strmgr/data/vxdebuger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/command.h"
#include "platform/rt/equates.h"
#include "platform/rt/message.h"
#include "platform/rt/thread.h"
#include "platform/rt/trace.h"

namespace {

class Tracer : public testing::Test {
 protected:
  void SetUp() override {
    // Saved so TearDown can put back whatever command line was set before a test sets "/Debuger".
    savedCommand_ = rt::COMMAND();
    rt::setCommandLine("");
    // Each trace line goes into `lines` in the order written; tests compare the whole vector.
    rt::setTraceSink([this](std::string_view l) { lines.emplace_back(l); });
    responder = std::make_shared<rt::HeadlessResponder>();
    rt::setResponder(responder);
  }
  void TearDown() override {
    rt::setTraceSink({});
    rt::setResponder(nullptr);
    rt::setCommandLine(savedCommand_);
  }
  std::vector<std::string> lines;
  std::shared_ptr<rt::HeadlessResponder> responder;
  lm::VXDEBUGER db;

 private:
  std::string savedCommand_;
};

TEST_F(Tracer, OffWithoutTheSwitchButAForcedLineIsWritten) {
  db.INIT("lmsmf", 0, 50);
  EXPECT_EQ(db.DEBUGACTIVE, 0);
  db.DEBUGOUT("ordinary");
  // With tracing off, only a line whose fourth argument is 1 is written, and no start or end lines
  // appear.
  db.DEBUGOUT("forced", "PRO:Concatinate", 0, 1);
  db.KILL();
  EXPECT_EQ(lines, (std::vector<std::string>{"`lmsmf - PRO:Concatinate - forced"}));
}

TEST_F(Tracer, CommandLineSwitchTracesStartAndEnd) {
  rt::setCommandLine("/Debuger");
  db.INIT("lmsmf");
  EXPECT_EQ(db.DUPLICATES, 50);
  // Trailing spaces of the message and the procedure are trimmed before the line is built.
  db.DEBUGOUT("reading line 12   ", "PRO:Concatinate   ");
  // With no procedure, the middle " - procedure" part is left out.
  db.DEBUGOUT("no procedure");
  db.KILL();
  EXPECT_EQ(db.DEBUGACTIVE, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "`lmsmf - Program Started -",
                       "`lmsmf - Warning - Debuger turned on from command line",
                       "`lmsmf - PRO:Concatinate - reading line 12",
                       "`lmsmf - no procedure",
                       "`lmsmf - Program Ended -",
                   }));
}

TEST_F(Tracer, AlwaysOnWarnsAndNamesAreCut) {
  // A 30-character program name is cut to 24, and the third argument sets DUPLICATES to 7 in place
  // of the default 50.
  db.INIT(std::string(30, 'p'), 1, 7);
  EXPECT_EQ(db.DUPLICATES, 7);
  EXPECT_EQ(db.PGMNAME.str(), std::string(24, 'p'));
  // Switched on by INIT itself: a start line, then the ALWAYS ON warning.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "`" + std::string(24, 'p') + " - Warning - Debuger ALWAYS ON! (INIT)");
  // The message is cut at 249 characters (as the box shows it), the line at 254.
  lines.clear();
  // Answers the next message box with its first button, Continue.
  responder->script(1, rt::DialogKind::Message);
  db.DEBUGOUT(std::string(300, 'm'), "PROC", 1);
  EXPECT_EQ(responder->calls().at(0).text, std::string(249, 'm'));
  EXPECT_EQ(lines.at(0), ("`" + std::string(24, 'p') + " - PROC - " + std::string(300, 'm')).substr(0, 254));
}

TEST_F(Tracer, RepeatedLinesAreCounted) {
  db.INIT("lmsmf", 1);
  db.DEBUGOUT("same");
  db.DEBUGOUT("same");
  db.DEBUGOUT("same");
  // Three identical lines leave NUMBERSAME at 2, the repeats after the first. A different line
  // resets it and becomes LASTMSG.
  EXPECT_EQ(db.NUMBERSAME, 2);
  db.DEBUGOUT("other");
  EXPECT_EQ(db.NUMBERSAME, 0);
  EXPECT_EQ(db.LASTMSG.str(), "`lmsmf - other");
}

TEST_F(Tracer, ThreadsTracingAtOnceEachWriteWholeLines) {
  db.INIT("lmsmf", 1);
  lines.clear();
  auto work = [this](char c) {
    // 200 lines per thread, 400 in all. Each must arrive whole, with no line mixing the two
    // threads' text.
    for (int i = 0; i < 200; ++i) db.DEBUGOUT(std::string(40, c), "PRO:IMPORTSOURCE");
  };
  std::thread a(work, 'a'), b(work, 'b');
  a.join();
  b.join();
  ASSERT_EQ(lines.size(), 400u);
  for (const auto& l : lines)
    EXPECT_TRUE(l == "`lmsmf - PRO:IMPORTSOURCE - " + std::string(40, 'a') ||
                l == "`lmsmf - PRO:IMPORTSOURCE - " + std::string(40, 'b'))
        << l;
}

TEST_F(Tracer, HaltBoxContinueWritesTheLineAfterTheBox) {
  db.INIT("lmsmf", 1);
  lines.clear();
  rt::clearBeeps();
  responder->script(1, rt::DialogKind::Message);
  db.DEBUGOUT("check this", "PRO:X", 1);
  auto calls = responder->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "check this");
  EXPECT_EQ(calls[0].caption, "lmsmf - PRO:X");
  EXPECT_EQ(calls[0].icon, rt::ICON_Exclamation);
  EXPECT_EQ(calls[0].buttons.text, "&Continue|&Halt");
  // Exactly one beep is sounded with the box.
  EXPECT_EQ(rt::beeps(), (std::vector<unsigned>{0x30}));
  // On Continue the line is written after the box closes.
  EXPECT_EQ(lines, (std::vector<std::string>{"`lmsmf - PRO:X - check this"}));
}

TEST_F(Tracer, HaltBoxHaltEndsTheProgramWithAFailureCode) {
  db.INIT("lmsmf", 1);
  lines.clear();
  // Answers with the second button, Halt, which throws rt::Halt out of DEBUGOUT.
  responder->script(2, rt::DialogKind::Message);
  try {
    db.DEBUGOUT("stop here", "PRO:X", 1);
    FAIL() << "the program went on";
  } catch (const rt::Halt& h) {
    EXPECT_NE(h.code, 0);
  }
  // Halting writes only the halted line, not the message that raised the box.
  EXPECT_EQ(lines, (std::vector<std::string>{"`lmsmf - Program Halted -"}));
}

TEST_F(Tracer, DebugBreakOnlyWhileActive) {
  const long before = rt::debugBreaks();
  db.INIT("lmsmf", 0);
  // Inactive: DEBUGBREAK does nothing, so the break count stays.
  db.DEBUGBREAK();
  EXPECT_EQ(rt::debugBreaks(), before);
  db.INIT("lmsmf", 1);
  db.DEBUGBREAK();  // no debugger is attached: counted, nothing stops
  EXPECT_EQ(rt::debugBreaks(), before + 1);
}

}  // namespace
