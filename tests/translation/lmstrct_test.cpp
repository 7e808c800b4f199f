/*
 * Exercises the translation engine on String-layout files: loading a file into REPLACEMENTQ,
 * lookups by clipped text, collecting unfound texts in NOTFOUNDQ and writing them back on KILL,
 * owner passwords, a switched-off engine, the default file, and the open log kept in an INI entry.
 * The Strct fixture clears the shared static file name and owner before each test, and removes any
 * injected clock or window backend afterwards. writeStr and readStr go through the file layout
 * directly, so expectations are checked on disk rather than through the engine. The later tests
 * drive the paced load with a manual clock, hold the load's progress window open, and run against
 * the engine's lock from several threads.
 */
#include "translation/lmstrct.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/rt/clock.h"
#include "platform/rt/driver.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/rt/windowbackend.h"
#include "support/asleep_on_lock.h"
#include "support/wait_until.h"
#include "support/temp_folder.h"
#include "support/wait_for_hit.h"
#include "translation/lmstr.h"
#include "translation/lmtyp.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class Strct : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // FILENAME and OWNER are static and outlive each engine, so a value left by another test would
    // change which file or password is used.
    lm::LMStr::FILENAME.clear();
    lm::LMStr::OWNER.clear();
  }
  void TearDown() override {
    // Clock and backend are process-wide; clearing them keeps an injected one from reaching later
    // tests.
    rt::setClock(nullptr);
    rt::setBackend(nullptr);
    TempFolderTest::TearDown();
  }

  // A String-layout file holding these records, in this order.
  static void writeStr(const std::string& name, const Pairs& records) {
    lm::LMStr::File f;
    f.setName(name);
    // CREATE makes a new, empty file, which OPEN then lets ADD fill. A failed ASSERT here ends
    // only this helper, not the calling test.
    ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
    ASSERT_TRUE(rt::OPEN(f)) << rt::ERROR();
    for (const auto& [source, replacement] : records) {
      f.rec.SOURCE = source;
      f.rec.REPLACEMENT = replacement;
      // ADD fails on a duplicate non-blank source, so the records given must differ by source.
      ASSERT_TRUE(rt::ADD(f)) << rt::ERROR() << " adding " << source;
    }
    rt::CLOSE(f);
  }
  // The file's records in key order, clipped.
  static Pairs readStr(const std::string& name) {
    lm::LMStr::File f;
    f.setName(name);
    Pairs out;
    // A file that cannot be opened yields an empty list instead of failing the test.
    if (!rt::OPEN(f, 0x40)) return out;
    // Reading by KSOURCE gives source order and leaves out records with a blank source, which that
    // key does not hold.
    rt::SET(f.KSOURCE);
    while (rt::NEXT(f)) out.emplace_back(f.rec.SOURCE.clip(), f.rec.REPLACEMENT.clip());
    rt::CLOSE(f);
    return out;
  }
  // The last open result the engine logged: empty when no file was opened, otherwise "None: " with
  // the name, or an error text.
  static std::string openLog() { return rt::GETINI("File Error", "File Open Error", std::nullopt, ".\\VXLMErr.LOG"); }

  // A manual clock, so that a load runs without waiting for its timer.
  std::shared_ptr<rt::ManualClock> manualClock(std::int64_t startMs = 36000000) {
    // The start is in milliseconds, and 36000000 is ten hours. The load's timer events run against
    // this clock instead of waiting in real time.
    auto c = std::make_shared<rt::ManualClock>(startMs);
    rt::setClock(c);
    return c;
  }
};

// Covers case, leading blanks, a blank replacement, an '@' code and a 255-character source; the
// blank replacement is the one record a load skips.
const Pairs kFrench = {
    {"Open", "Ouvrir"}, {"open", "ouvrir"}, {"Close", "Fermer"}, {"  Indented", "  Retrait"},
    {"Not yet", ""},    {"@D2", "@D6"},     {std::string(255, 'L'), "Long"},
};

TEST_F(Strct, LookupFollowsTheLoadedTable) {
  manualClock();
  writeStr("fr.STR", kFrench);
  lm::LMSTRCT e;
  e.INIT("fr.STR", std::nullopt, lm::flag::Load);
  ASSERT_TRUE(e.REPLACEMENTQ);
  EXPECT_EQ(e.REPLACEMENTQ->RECORDS(), 6) << "the blank replacement is not loaded";
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"Open", "Ouvrir"},
      {"open", "ouvrir"},                       // case-sensitive
      {"OPEN", "OPEN"},                         // no entry differs only in case
      {"Close   ", "Fermer"},                   // trailing blanks are ignored
      {"  Indented", "  Retrait"},              // leading blanks count
      {"Indented", "Indented"},
      {"Not yet  ", "Not yet"},                 // blank replacement: the text comes back clipped
      {"Missing", "Missing"},
      {"", ""},
      {"   ", ""},
      {"@D2", "@D6"},
      {std::string(255, 'L') + "tail", "Long"},  // looked up by its first 255 characters
      {std::string(254, 'L'), std::string(254, 'L')},
  };
  // The brackets show any trailing blanks of a failing text.
  for (const auto& c : cases) EXPECT_EQ(e.TRANSLATESTRING(c.text), c.expected) << "[" << c.text << "]";
  e.KILL();
  EXPECT_FALSE(e.REPLACEMENTQ);
  EXPECT_EQ(e.TRANSLATESTRING("Open  "), "Open") << "after KILL texts pass clipped";
}

TEST_F(Strct, LayoutKeyIsCaseSensitiveAndLeavesBlankSourcesOut) {
  // Both blank sources are added: the key leaves blank sources out, so they cannot clash.
  writeStr("keys.STR", {{"Save", "a"}, {"save", "b"}, {"", "c"}, {"", "d"}});
  lm::LMStr::File f;
  f.setName("keys.STR");
  ASSERT_TRUE(rt::OPEN(f));
  EXPECT_EQ(rt::RECORDS(f), 4);
  // Four records but two key entries, Save and save.
  EXPECT_EQ(rt::RECORDS(f.KSOURCE), 2);
  f.rec.SOURCE = "Save";
  // A second Save clashes in the key, while save beside Save did not, so the key tells case apart.
  EXPECT_FALSE(rt::ADD(f));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::DupKey);
  rt::CLOSE(f);
}

TEST_F(Strct, TypeLayoutKeyTakesEachTextOncePerEntryType) {
  lm::LMTyp::File f;
  f.setName("fr.typ");
  ASSERT_TRUE(rt::CREATE(f));
  ASSERT_TRUE(rt::OPEN(f));
  struct Case {
    const char *source, *type;
    bool added;
  } cases[] = {
      {"File", "Menu", true}, {"File", "String", true}, {"file", "Menu", true},
      {"File", "Menu", false}, {"", "String", true},   {"", "String", false},
  };
  for (const auto& c : cases) {
    // Clearing the record before each add keeps fields of the previous case from carrying over.
    rt::CLEAR(f);
    f.rec.SOURCE = c.source;
    f.rec.TYPE = c.type;
    EXPECT_EQ(rt::ADD(f), c.added) << "[" << c.source << "] " << c.type;
  }
  // File/Menu, File/String, file/Menu and blank/String; the repeats of File/Menu and blank/String
  // were refused.
  EXPECT_EQ(rt::RECORDS(f.KSOURCE), 4) << "a blank source is a key value too";
  rt::CLOSE(f);
  // defaultPath puts a bare name in the current folder, joined with a single '/'.
  EXPECT_EQ(lm::defaultPath("VXLM_.typ"), rt::PATH() + "/VXLM_.typ");
}

TEST_F(Strct, UnfoundTextsAreExportedOnceWithBlankReplacements) {
  manualClock();
  writeStr("fr.STR", {{"Open", "Ouvrir"}, {"Not yet", ""}, {"Zebra", "Zebre"}});
  lm::LMSTRCT e;
  // With Load and Export together, lookups that find nothing are collected for the export that
  // KILL writes.
  e.INIT("fr.STR", std::nullopt, lm::flag::Load | lm::flag::Export);
  // Three rounds of the same texts still collect each unfound text only once.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(e.TRANSLATESTRING("Open"), "Ouvrir");
    EXPECT_EQ(e.TRANSLATESTRING("Cancel"), "Cancel");
    EXPECT_EQ(e.TRANSLATESTRING("Cancel   "), "Cancel");
    // Not yet is in the file but has a blank replacement, which the load skipped, so it counts as
    // unfound.
    EXPECT_EQ(e.TRANSLATESTRING("Not yet"), "Not yet");
    // The long text is collected by its first 255 characters, and that is what gets written.
    EXPECT_EQ(e.TRANSLATESTRING(std::string(255, 'x') + "yz"), std::string(255, 'x') + "yz");
  }
  EXPECT_EQ(e.NOTFOUNDQ->RECORDS(), 3) << "Cancel, Not yet and the long text, each once";
  e.KILL();
  // The last record the load read ("Zebra") had a replacement: new entries still arrive blank.
  Pairs expected = {{"Cancel", ""}, {"Not yet", ""}, {"Open", "Ouvrir"}, {"Zebra", "Zebre"}, {std::string(255, 'x'), ""}};
  // Key order puts the 255 x's after Zebra, as lowercase sorts after uppercase, and Not yet
  // appears only once although it was both on disk and collected.
  EXPECT_EQ(readStr("fr.STR"), expected);

  // Another run asking for the same texts adds nothing.
  e.INIT("fr.STR", std::nullopt, lm::flag::Load | lm::flag::Export);
  e.TRANSLATESTRING("Cancel");
  e.TRANSLATESTRING("Zebra");
  e.KILL();
  // Cancel is already in the file and Zebra translates, so the second export leaves the file as it
  // was.
  EXPECT_EQ(readStr("fr.STR"), expected);
}

// A file under an owner password is read with the owner SETFILE gives, and
// unfound texts go to the file SETEXPORTFILE names, under its own owner.
TEST_F(Strct, OwnedFileAndSeparateExportFile) {
  manualClock();
  // OWNER is the static password a file is created and read under; it is set only around each
  // file's write.
  lm::LMStr::OWNER = "Secret";
  writeStr("owned.STR", {{"Open", "Ouvrir"}});
  lm::LMStr::OWNER.clear();
  writeStr("fr.STR", {{"Close", "Fermer"}});
  lm::LMSTRCT e;
  e.INIT("fr.STR", std::nullopt, lm::flag::Load | lm::flag::Export);
  // A wrong owner leaves the table empty, so Open passes untranslated; the right owner loads it.
  for (const auto& [owner, open] : std::vector<std::pair<std::string, std::string>>{
           {"Wrong", "Open"}, {"Secret", "Ouvrir"}}) {
    e.SETFILE("owned.STR", owner);
    // FREE empties the table before each LOAD, so the second pass shows only what the right owner
    // read.
    e.FREE();
    e.LOAD();
    EXPECT_EQ(e.TRANSLATESTRING("Open"), open) << owner;
  }
  // From here, unfound texts go to new.STR under owner Other instead of to a loaded file.
  e.SETEXPORTFILE("new.STR", "Other");
  e.TRANSLATESTRING("Cancel");
  e.KILL();
  // Each file is read back under its own owner; fr.STR, bound at INIT, received nothing.
  lm::LMStr::OWNER = "Other";
  EXPECT_EQ(readStr("new.STR"), (Pairs{{"Cancel", ""}}));
  lm::LMStr::OWNER = "Secret";
  EXPECT_EQ(readStr("owned.STR"), (Pairs{{"Open", "Ouvrir"}}));
  lm::LMStr::OWNER.clear();
  EXPECT_EQ(readStr("fr.STR"), (Pairs{{"Close", "Fermer"}}));
}

TEST_F(Strct, WithoutTheExportFlagNothingIsCollectedOrWritten) {
  manualClock();
  writeStr("fr.STR", {{"Open", "Ouvrir"}});
  lm::LMSTRCT e;
  e.INIT("fr.STR", std::nullopt, lm::flag::Load);
  e.TRANSLATESTRING("Cancel");
  // Cancel was not found, but without the Export flag it was not collected either.
  EXPECT_EQ(e.NOTFOUNDQ->RECORDS(), 0);
  e.KILL();
  EXPECT_EQ(readStr("fr.STR"), (Pairs{{"Open", "Ouvrir"}}));
}

TEST_F(Strct, SwitchedOffEnginePassesTextsAndTouchesNoFile) {
  writeStr("fr.STR", {{"Open", "Ouvrir"}});
  std::string before = readFile("fr.STR");
  lm::LMSTRCT e;
  // Off together with Load and Export: the file is named but neither read nor written.
  e.INIT("fr.STR", std::nullopt, lm::flag::Load | lm::flag::Export | lm::flag::Off);
  EXPECT_EQ(e.REPLACEMENTQ->RECORDS(), 0) << "LOAD reads nothing";
  // Leading blanks stay and trailing ones go, as for any text passed through.
  EXPECT_EQ(e.TRANSLATESTRING("  Open   "), "  Open");
  EXPECT_EQ(e.TRANSLATESTRING("Cancel"), "Cancel");
  EXPECT_EQ(e.NOTFOUNDQ->RECORDS(), 0);
  // The addition reports success with 0, yet the switched-off lookup still ignores the table.
  EXPECT_EQ(e.ADDTRANSLATION("Cancel", "Annuler"), 0) << "the table itself still takes additions";
  EXPECT_EQ(e.TRANSLATESTRING("Cancel"), "Cancel");
  e.KILL();
  // The bytes are unchanged and nothing was logged.
  EXPECT_EQ(readFile("fr.STR"), before);
  EXPECT_EQ(openLog(), "") << "the file was never opened";
}

TEST_F(Strct, DefaultFileIsCreatedInTheCurrentFolder) {
  manualClock();
  lm::LMSTRCT e;
  // With no file name, the engine uses VXLM_.STR in the current folder.
  e.INIT(std::nullopt, std::nullopt, lm::flag::Load | lm::flag::Export);
  // In the current folder's own form: one separator throughout.
  std::string name = rt::PATH() + "/VXLM_.STR";
  EXPECT_EQ(e.FULLPATH.get(), name);
  EXPECT_EQ(lm::LMStr::FILENAME.clip(), name);
  EXPECT_EQ(openLog(), "Error 3: " + name + ":") << "a new file is created, reopened and logged";
  EXPECT_TRUE(rt::EXISTS("VXLM_.STR"));
  e.TRANSLATESTRING("Hello");
  e.KILL();
  // KILL's export opened the file that now exists, and that open is logged as None.
  EXPECT_EQ(openLog(), "None: " + name);
  // Hello was not found, so it is written with a blank replacement.
  EXPECT_EQ(readStr("VXLM_.STR"), (Pairs{{"Hello", ""}}));

  // At the root the folder's own separator is not doubled.
  ASSERT_TRUE(rt::SETPATH("/"));
  // SETDEFAULTPATH recomputes the name from the current folder, which at the root is just "/".
  e.SETDEFAULTPATH();
  EXPECT_EQ(e.FULLPATH.get(), "/VXLM_.STR");
  // Returns to the test folder for the rest of the fixture.
  ASSERT_TRUE(rt::SETPATH(dir));
}

// Files that are not String-layout translation files are reported in the open
// log; the engine goes on with an empty table and leaves them as they were.
TEST_F(Strct, BadFilesAreLoggedAndLeftUntouched) {
  manualClock();
  // Plain text, not a data file.
  writeFile("text.STR", "Open=Ouvrir\r\n");
  writeStr("whole.STR", [] {
    Pairs many;
    for (int i = 0; i < 2000; ++i) many.emplace_back("Text " + std::to_string(i), "Texte " + std::to_string(i));
    return many;
  }());
  // The first half of a valid file's bytes.
  writeFile("cut.STR", readFile("whole.STR").substr(0, readFile("whole.STR").size() / 2));
  {
    // A Type-layout file under a .STR name, so its record layout does not match.
    lm::LMTyp::File typ;
    typ.setName("typed.STR");
    ASSERT_TRUE(rt::CREATE(typ));
  }
  writeStr("held.STR", {{"Open", "Ouvrir"}});
  lm::LMStr::File holder;
  holder.setName("held.STR");
  // Held open with others denied write, so the engine's open is refused.
  ASSERT_TRUE(rt::OPEN(holder, rt::access::ReadWrite | rt::access::DenyWrite));

  struct Case {
    std::string file, log;
  } cases[] = {
      {"text.STR", "Error 4: Invalid Data File"},
      {"cut.STR", "Error 4: Invalid Data File"},
      {"typed.STR", "Error 4: Invalid Record Declaration"},
      {"held.STR", "Error 4: Access Denied"},
  };
  // For each bad file, the error is logged, the table stays empty, lookups pass through, and the
  // export on KILL fails the same way, leaving the bytes as they were.
  for (const auto& c : cases) {
    std::string before = readFile(c.file);
    lm::LMSTRCT e;
    e.INIT(c.file, std::nullopt, lm::flag::Load | lm::flag::Export);
    EXPECT_EQ(openLog(), c.log) << c.file;
    EXPECT_EQ(e.REPLACEMENTQ->RECORDS(), 0) << c.file;
    EXPECT_EQ(e.TRANSLATESTRING("Open"), "Open") << c.file;
    e.KILL();
    EXPECT_EQ(openLog(), c.log) << c.file << ": the export could not open it either";
    EXPECT_EQ(readFile(c.file), before) << c.file;
  }
  // The held file is released only after all cases.
  rt::CLOSE(holder);
}

TEST_F(Strct, OpenLogNamesAnExistingFile) {
  writeStr("fr.STR", {});
  lm::LMSTRCT e;
  // The thread's own String-layout file instance, opened directly through the engine's OPEN.
  lm::LMStr::File& f = lm::LMStr::files().thread().FILE;
  lm::LMStr::FILENAME = "fr.STR";
  // OPEN gives 0 on success and logs None with the name as given.
  EXPECT_EQ(e.OPEN(f), 0);
  EXPECT_EQ(openLog(), "None: fr.STR");
  EXPECT_EQ(e.OPEN(f), 0) << "an open file is closed and opened again";
  EXPECT_EQ(openLog(), "None: fr.STR");
  rt::CLOSE(f);
  // In a folder that does not exist, OPEN gives 1 and logs the error text instead of a name.
  lm::LMStr::FILENAME = "no such folder\\fr.STR";
  EXPECT_EQ(e.OPEN(f), 1);
  EXPECT_EQ(openLog(), "Error 4: Path Not Found");
}

TEST_F(Strct, AdditionsReplaceEarlierEntriesAndLaterLoadsWin) {
  manualClock();
  // Out of order on disk, so that the load has to sort.
  writeStr("fr.STR", {{"b", "fr-b"}, {"c", "fr-c"}, {"a", "fr-a"}});
  writeStr("de.STR", {{"c", "de-c"}, {"d", "de-d"}});
  lm::LMSTRCT e;
  EXPECT_EQ(e.ADDTRANSLATION("a", "x"), 1) << "no table yet";
  e.INIT("fr.STR", std::nullopt, lm::flag::Load);
  EXPECT_EQ(e.ADDTRANSLATION("a", "   "), 1) << "blank replacement";
  // The source is clipped, so "a  " replaces the entry for "a" that the French load made, and the
  // replacement comes back clipped.
  EXPECT_EQ(e.ADDTRANSLATION("a  ", "A!  "), 0);
  EXPECT_EQ(e.TRANSLATESTRING("a"), "A!");
  e.SETFILE("de.STR");
  e.LOAD();  // on top of the French table
  std::vector<std::string> got;
  // Walks the table by position from 1 to RECORDS(), in sorted order. a keeps the addition since
  // de.STR has no a, c takes de's value, and d is new.
  for (long r = 1; r <= e.REPLACEMENTQ->RECORDS(); ++r)
    got.push_back(std::string(e.REPLACEMENTQ->entry(r).SOURCE()) + "=" + std::string(e.REPLACEMENTQ->entry(r).REPLACEMENT()));
  EXPECT_EQ(got, (std::vector<std::string>{"a=A!", "b=fr-b", "c=de-c", "d=de-d"}));
  // Replacing one entry over and over leaves the others as they were.
  for (int i = 0; i < 3000; ++i) e.ADDTRANSLATION("b", "fr-b " + std::string(100, 'x') + std::to_string(i));
  EXPECT_EQ(e.TRANSLATESTRING("b"), "fr-b " + std::string(100, 'x') + "2999");
  EXPECT_EQ(e.TRANSLATESTRING("c"), "de-c");
  // Still four entries: each replacement took the old entry's place.
  EXPECT_EQ(e.REPLACEMENTQ->RECORDS(), 4);
  // FREE drops everything, additions included, and LOAD reads only the bound de.STR, so c and d
  // remain and b is gone.
  e.FREE();
  e.LOAD();
  EXPECT_EQ(e.REPLACEMENTQ->RECORDS(), 2);
  EXPECT_EQ(e.TRANSLATESTRING("b"), "b");
  e.KILL();
}

// A load reads in timer events; each event reads batches (1, 2, 4, ...
// records) for as long as they take under half the target of a second, then
// keeps the batch for the next event, halving it when an event ran over 1.5 s.
class PacedEngine : public lm::LMSTRCT {
 public:
  std::shared_ptr<rt::ManualClock> clock;
  std::function<long(long)> hundredthsFor;  // cost of record n
  std::vector<long> perEvent;               // records read in each timer event
  std::vector<long> batchAtStart;           // the batch each event started with
  // Counts each record against the current timer event, then advances the manual clock by that
  // record's cost, so the load's own timing sees that cost.
  void TAKEVIEWRECORD() override {
    LMSTRCT::TAKEVIEWRECORD();
    // loadPace_.events grows with each new event; the first record of an event opens its entry and
    // notes the batch the event started with.
    if (static_cast<long>(perEvent.size()) < loadPace_.events) {
      perEvent.push_back(0);
      batchAtStart.push_back(loadPace_.batch);
    }
    ++perEvent.back();
    // n is the running number of the record just read, counted over all events.
    long n = 0;
    for (long k : perEvent) n += k;
    // hundredthsFor gives hundredths of a second, and times 10 gives milliseconds.
    clock->advanceMs(hundredthsFor(n) * 10);
  }
};

TEST_F(Strct, LoadBatchesFollowTheInjectedClock) {
  Pairs records;
  for (int i = 0; i < 300; ++i) records.emplace_back("Text " + std::to_string(1000 + i), "T" + std::to_string(i));
  writeStr("big.STR", records);
  // Worked example for the slowing-down case: records after the 64th cost 30 ms each. Event two's
  // 128 records take 3840 ms, over 1.5 s, so the batch halves to 64. Those take 1920 ms and it
  // halves to 32. Then 32 take 960 ms and it stays, leaving the last 12 (64+128+64+32+12 = 300).
  struct Case {
    const char* what;
    std::int64_t startMs;
    std::function<long(long)> cost;
    std::vector<long> perEvent, batchAtStart;
  } cases[] = {
      {"steady", 36000000, [](long) { return 1L; }, {64, 128, 108}, {1, 128, 128}},
      {"slowing down", 36000000, [](long n) { return n <= 64 ? 1L : 3L; }, {64, 128, 64, 32, 12}, {1, 128, 64, 32, 32}},
      {"across midnight", 86400000 - 300, [](long) { return 1L; }, {64, 128, 108}, {1, 128, 128}},
  };
  // At a steady 10 ms a record, the load reads 64, then the batch of 128, then the remaining 108.
  // Starting 300 ms before the day's end gives the same counts, so the elapsed time holds across
  // midnight.
  for (const auto& c : cases) {
    PacedEngine e;
    e.clock = manualClock(c.startMs);
    e.hundredthsFor = c.cost;
    // INIT runs the whole load before it returns.
    e.INIT("big.STR", std::nullopt, lm::flag::Load);
    EXPECT_EQ(e.perEvent, c.perEvent) << c.what;
    EXPECT_EQ(e.batchAtStart, c.batchAtStart) << c.what;
    EXPECT_EQ(e.REPLACEMENTQ->RECORDS(), 300) << c.what;
    EXPECT_EQ(e.TRANSLATESTRING("Text 1299"), "T299") << c.what;
  }
}

TEST_F(Strct, ProgressWindowShowsOnlyWhenThereIsSomethingToRead) {
  manualClock();
  // The headless backend logs each window open and close.
  auto screen = std::make_shared<rt::HeadlessBackend>();
  rt::setBackend(screen);
  writeStr("empty.STR", {});
  writeStr("fr.STR", {{"Open", "Ouvrir"}});
  lm::LMSTRCT e;
  // An empty file loads without any window.
  e.INIT("empty.STR", std::nullopt, lm::flag::Load);
  EXPECT_EQ(screen->log(), std::vector<std::string>{});
  EXPECT_EQ(e.TRANSLATESTRING("Open"), "Open");
  // A second INIT on the same engine binds fr.STR and loads it, this time behind the Loading File
  // window.
  e.INIT("fr.STR", std::nullopt, lm::flag::Load);
  auto log = screen->log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "open Loading File");
  EXPECT_EQ(log.back(), "close Loading File");
  EXPECT_EQ(e.TRANSLATESTRING("Open"), "Ouvrir");
}

// The load window as a user sees it, held open on its first record.
class HeldEngine : public lm::LMSTRCT {
 public:
  std::promise<void> reading;
  std::shared_future<void> go;
  bool first = true;
  // The first record signals reading and then blocks the loading thread until the test sets go;
  // later records go straight through.
  void TAKEVIEWRECORD() override {
    if (first) {
      first = false;
      reading.set_value();
      // The progress window is up during this wait, so the test can inspect it.
      go.wait();
    }
    LMSTRCT::TAKEVIEWRECORD();
  }
};

TEST_F(Strct, ProgressWindowIsARealWindow) {
  writeStr("fr.STR", {{"Open", "Ouvrir"}, {"Close", "Fermer"}});
  HeldEngine e;
  std::promise<void> release;
  e.go = release.get_future().share();
  auto reading = e.reading.get_future();
  rt::TestDriver d;
  // INIT runs on its own driver thread, since it blocks inside TAKEVIEWRECORD.
  long t = d.start("Loader", [&] { e.INIT("fr.STR", std::nullopt, lm::flag::Load); });
  ASSERT_EQ(reading.wait_for(kWaitLimit), std::future_status::ready);
  rt::WindowRef w = d.waitWindow("Loading File");
  ASSERT_TRUE(w);
  using W = lm::LMStr::P20_WINDOW;
  // Control 0 carries the window's own properties; LPROGRESS and STRING1 are its controls.
  EXPECT_EQ(w.get(0, rt::PROP_Icon), "Lion.ico");
  EXPECT_EQ(w.get(0, rt::PROP_Timer), "10");
  EXPECT_EQ(w.getLong(W::LPROGRESS, rt::PROP_Type), rt::CREATE_progress);
  EXPECT_EQ(w.get(W::LPROGRESS, rt::PROP_RangeLow), "0");
  EXPECT_EQ(w.get(W::LPROGRESS, rt::PROP_RangeHigh), "100");
  EXPECT_EQ(w.get(W::STRING1, rt::PROP_Text), "VX Lingmark");
  // Once released, the load finishes, closes its window and lets the thread end.
  release.set_value();
  ASSERT_TRUE(d.waitClosed(w));
  ASSERT_TRUE(d.waitThreadEnd(t));
  EXPECT_EQ(e.TRANSLATESTRING("Close"), "Fermer");
}

// A load that stops before it opens its file leaves a lock its caller holds alone.
TEST_F(Strct, EarlyLoadStopsKeepTheCallersLock) {
  // Not a data file, so the Export-only INIT fails to open it.
  writeFile("bad.STR", "not a translation file");
  struct Case {
    const char* what;
    std::function<void(lm::LMSTRCT&)> setUp;
  } cases[] = {
      {"not initialised", [](lm::LMSTRCT&) {}},
      {"switched off", [](lm::LMSTRCT& e) { e.INIT("bad.STR", std::nullopt, lm::flag::Off); }},
      {"open failed", [](lm::LMSTRCT& e) { e.INIT("bad.STR", std::nullopt, lm::flag::Export); }},
      {"nothing bound", [](lm::LMSTRCT& e) { e.INIT(std::nullopt, std::nullopt, 0); }},
  };
  for (const auto& c : cases) {
    lm::LMSTRCT e;
    c.setUp(e);
    e.CRITSECT->lock();
    e.LOAD();
    // In each case LOAD returns before opening a file. Probed from another thread, the lock must
    // be unavailable while the caller holds it, and available after the caller's single unlock, so
    // LOAD neither dropped the caller's hold nor kept one of its own.
    bool takenElsewhere = std::async(std::launch::async, [&] {
      bool got = e.CRITSECT->try_lock();
      if (got) e.CRITSECT->unlock();
      return got;
    }).get();
    EXPECT_FALSE(takenElsewhere) << c.what;
    e.CRITSECT->unlock();
    EXPECT_TRUE(std::async(std::launch::async, [&] {
      bool got = e.CRITSECT->try_lock();
      if (got) e.CRITSECT->unlock();
      return got;
    }).get()) << c.what;
  }
}

// The shared file-name string is written only under the engine's lock.
TEST_F(Strct, SharedFileNameWaitsForTheLock) {
  struct Case {
    const char* what;
    std::function<void(lm::LMSTRCT&)> write;
    std::string expected;
  } cases[] = {
      {"INITVIEW", [](lm::LMSTRCT& e) { e.INITVIEW(); }, "other.STR"},
      {"SETDEFAULTPATH", [](lm::LMSTRCT& e) { e.SETDEFAULTPATH(); }, rt::PATH() + "/VXLM_.STR"},
      {"EXPORTTOFILE", [](lm::LMSTRCT& e) { e.EXPORTTOFILE(); }, "export.STR"},
  };
  for (const auto& c : cases) {
    // A marker value that none of the writes produce.
    lm::LMStr::FILENAME = "before";
    lm::LMSTRCT e;
    e.INIT(std::nullopt, std::nullopt, 0);
    e.SETFILE("other.STR");
    e.SETEXPORTFILE("export.STR");
    // Holding the lock here makes each writer wait.
    e.CRITSECT->lock();
    std::atomic<bool> done{false};
    std::atomic<pid_t> tid{0};
    std::thread writer([&] {
      // The writer's kernel thread id lets asleepOnALock see whether that thread is sleeping.
      tid = ::gettid();
      c.write(e);
      done = true;
    });
    // The writer waits at the lock (or, wrongly, goes past it).
    EXPECT_TRUE(waitUntil([&] { return done || (tid != 0 && asleepOnALock(tid)); })) << c.what;
    // While the lock is held, the writer has not finished and FILENAME is untouched.
    EXPECT_FALSE(done) << c.what;
    EXPECT_EQ(lm::LMStr::FILENAME.clip(), "before") << c.what;
    // Once the lock is released, the writer completes and stores its name: the bound file, the
    // default path or the export file.
    e.CRITSECT->unlock();
    writer.join();
    EXPECT_EQ(lm::LMStr::FILENAME.clip(), c.expected) << c.what;
  }
}

// Two threads translate while a third re-initialises the shared engine, as
// every library's start-up does to the shared translator.
TEST_F(Strct, LookupsSurviveConcurrentReinitialisation) {
  Pairs records;
  for (int i = 0; i < 200; ++i) records.emplace_back("Text " + std::to_string(i), "Texte " + std::to_string(i));
  writeStr("fr.STR", records);
  lm::LMSTRCT e;
  e.INIT("fr.STR", std::nullopt, lm::flag::Load | lm::flag::Export);
  std::atomic<bool> stop{false};
  std::atomic<long> wrong{0}, translated{0};
  // A lookup may return either the translation or, while a reinitialisation leaves the table
  // empty, the text itself; anything else counts as wrong. Missing texts must always come back
  // unchanged.
  auto translator = [&](int seed) {
    for (long n = seed; !stop; ++n) {
      int i = static_cast<int>(n % 200);
      std::string hit = e.TRANSLATESTRING("Text " + std::to_string(i));
      if (hit == "Texte " + std::to_string(i))
        ++translated;
      else if (hit != "Text " + std::to_string(i))
        ++wrong;
      if (e.TRANSLATESTRING("Missing " + std::to_string(i % 20)) != "Missing " + std::to_string(i % 20)) ++wrong;
      if (n % 64 == 0) std::this_thread::yield();
    }
  };
  // Seeds 0 and 101 start the two translators at different texts.
  std::thread a(translator, 0), b(translator, 101);
  long reinit = rt::START([&](const std::vector<std::string>&) {
    for (int round = 0; round < 8; ++round) {
      // Odd rounds INIT with Export only, so the table stays empty until the next loading round;
      // each KILL writes the unfound texts collected so far.
      e.INIT("fr.STR", std::nullopt, round % 2 ? lm::flag::Export : lm::flag::Load | lm::flag::Export);
      e.ADDTRANSLATION("Text 1", "Texte 1");
      e.KILL();
    }
    // The last INIT loads again, so translators can find translations after the thread ends.
    e.INIT("fr.STR", std::nullopt, lm::flag::Load | lm::flag::Export);
  });
  ASSERT_TRUE(rt::joinThread(reinit, std::chrono::milliseconds(60000)));
  waitForHit(translated);  // the last INIT loaded: a busy machine may not have run the translators yet
  // On a busy machine the translators may not have asked for every missing
  // text since the last INIT: ask once more, so the export's count is exact.
  for (int i = 0; i < 20; ++i) e.TRANSLATESTRING("Missing " + std::to_string(i));
  stop = true;
  a.join();
  b.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(translated, 0);
  e.KILL();
  Pairs file = readStr("fr.STR");
  // The 200 Text records plus the 20 Missing texts, each written once across all the KILLs.
  EXPECT_EQ(file.size(), 220u) << "each unfound text once";
  for (const auto& [source, replacement] : file)
    if (source.rfind("Missing", 0) == 0) {
      // Missing texts were never found, so they arrive with blank replacements.
      EXPECT_EQ(replacement, "") << source;
    }
}

}  // namespace
