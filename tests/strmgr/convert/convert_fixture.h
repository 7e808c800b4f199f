/*
 * Builds each conversion test's world: a temporary folder holding the data files, group.trn named
 * as the group file, and a headless responder that records every message box in place of showing
 * it. The helpers fill and read back the language and string files in key order and split written
 * text files into lines. They also drive the TypTo, StrTo and GrpTo work objects through a process
 * walk: Open, one take per record, then Close. SetUp and TearDown pair on ownDataFiles, so data
 * files are initialised and killed only when this fixture, not a loaded program's start-up,
 * provides them.
 */
#pragma once
// The data files in a fresh folder, a recording message responder, and the
// conversions run as their procedures run them, without the progress window.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/abc/process.h"
#include "platform/rt/driver.h"
#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "platform/rt/program.h"
#include "platform/rt/view.h"
#include "strmgr/data/data_folder.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/data/recording_errors.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/converters.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "support/temp_folder.h"
#include "translation/library.h"

// One language-file record as plain strings; the defaulted == lets whole vectors of entries be
// compared in one EXPECT_EQ.
struct Entry {
  std::string lookup, luHotKey, replacement, repHotKey, type;
  bool operator==(const Entry&) const = default;
};
// Prints an Entry as {lookup|luHotKey|replacement|repHotKey|type} so failing assertions show the
// record.
inline std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.lookup << "|" << e.luHotKey << "|" << e.replacement << "|" << e.repHotKey << "|" << e.type
            << "}";
}

class ConvertTest : public TempFolderTest {
 protected:
  // The data files are named in the fresh folder before InitDataFiles runs. The responder is
  // installed before any conversion so every box it raises is recorded.
  void SetUp() override {
    TempFolderTest::SetUp();
    nameDataFilesIn(dir);
    lm::G_SOU = dir + "/group.trn";
    if (ownDataFiles) {
      lm::DllErrorsRef = &errors;
      lm::InitDataFiles();
    }
    responder = std::make_shared<rt::HeadlessResponder>();
    rt::setResponder(responder);
    lm::G_EXTRACTHOTKEYS = 1;
  }
  // Undoes SetUp in reverse order; KillDataFiles runs only if SetUp called InitDataFiles.
  void TearDown() override {
    rt::setResponder(nullptr);
    if (ownDataFiles) {
      lm::KillDataFiles();
      lm::DllErrorsRef = nullptr;
    }
    lm::G_EXTRACTHOTKEYS = 0;
    TempFolderTest::TearDown();
  }

  // One Open and Close covers the whole batch. CLEAR before each fill keeps fields of the previous
  // entry from reaching the next insert. A failed ASSERT returns from this helper, not from the
  // test, and prints the entry.
  static void addEntries(const std::vector<Entry>& entries) {
    ASSERT_EQ(lm::RELATE_LANGFILE->Open(), 0);
    for (const auto& e : entries) {
      rt::CLEAR(*lm::LANGFILE);
      auto& r = lm::LANGFILE->rec;
      r.LOOKUP = e.lookup, r.LUHOTKEY = e.luHotKey, r.REPLACEMENT = e.replacement, r.REPHOTKEY = e.repHotKey;
      r.ENTRYTYPE = e.type;
      ASSERT_EQ(lm::ACCESS_LANGFILE->Insert(), 0) << e;
    }
    lm::RELATE_LANGFILE->Close();
  }
  // The language file's entries in key order.
  static std::vector<Entry> entries() {
    std::vector<Entry> out;
    EXPECT_EQ(lm::RELATE_LANGFILE->Open(), 0);
    // SET on LOOKUPKEY starts the walk at the key's beginning, so NEXT yields records in lookup
    // order; clip drops the fixed-width fields' trailing blanks.
    rt::SET(lm::LANGFILE->LOOKUPKEY);
    while (rt::NEXT(*lm::LANGFILE)) {
      auto& r = lm::LANGFILE->rec;
      out.push_back({r.LOOKUP.clip(), r.LUHOTKEY.clip(), r.REPLACEMENT.clip(), r.REPHOTKEY.clip(), r.ENTRYTYPE.clip()});
    }
    lm::RELATE_LANGFILE->Close();
    return out;
  }
  static void addStrings(const std::vector<std::pair<std::string, std::string>>& pairs) {
    ASSERT_EQ(lm::RELATE_STRINGS->Open(), 0);
    for (const auto& [s, r] : pairs) {
      rt::CLEAR(*lm::STRINGS);
      lm::STRINGS->rec.SOURCE = s;
      lm::STRINGS->rec.REPLACEMENT = r;
      ASSERT_EQ(lm::ACCESS_STRINGS->Insert(), 0) << s;
    }
    lm::RELATE_STRINGS->Close();
  }
  static std::vector<std::pair<std::string, std::string>> strings() {
    std::vector<std::pair<std::string, std::string>> out;
    EXPECT_EQ(lm::RELATE_STRINGS->Open(), 0);
    // Walks by the KSOURCE key, so pairs come back sorted by source text.
    rt::SET(lm::STRINGS->KSOURCE);
    while (rt::NEXT(*lm::STRINGS))
      out.emplace_back(lm::STRINGS->rec.SOURCE.clip(), lm::STRINGS->rec.REPLACEMENT.clip());
    lm::RELATE_STRINGS->Close();
    return out;
  }
  // The text file's lines as written (CRLF ends each).
  static std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::string all = readFile(path);
    // Splits on CRLF and keeps a final line that lacks one; stepping two past the end stops the
    // loop. "a\r\nb" gives {"a","b"}, "a\r\n" gives {"a"}, and an empty file gives no lines.
    for (std::size_t at = 0; at < all.size();) {
      std::size_t end = all.find("\r\n", at);
      if (end == std::string::npos) end = all.size();
      out.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }

  // Walks `file` in file order the way the progress window does.
  template <class Take>
  static void walk(rt::File& file, abc::RelationManager& relate, Take take) {
    // The process runs over a view of the file in the file's own sort order. take sees each record
    // while Next stays benign, and a Notify or Fatal level from take stops the walk early. Kill
    // runs however the loop ends.
    rt::View view(file);
    abc::ProcessClass process;
    long thermometer = 0;
    process.Init(view, relate, 0, thermometer);
    process.AddSortOrder();
    process.Reset();
    while (process.Next() == abc::Level_Benign) {
      long level = take(process);
      if (level == abc::Level_Notify || level == abc::Level_Fatal) break;
    }
    process.Kill();
  }

  // Differs from walk in three ways: Open takes the view, the duplicate question is asked before
  // the walk, and only Fatal stops it. Close runs even when Open fails.
  static void runTypTo(const std::string& name, const std::string& kind) {
    rt::View view(*lm::LANGFILE);
    abc::ProcessClass process;
    long thermometer = 0;
    lm::TypToWork work(name, kind);
    if (work.Open(view) == abc::Level_Benign) {
      work.AskRemoveDuplicates();
      process.Init(view, *lm::RELATE_LANGFILE, 0, thermometer);
      process.AddSortOrder();
      process.Reset();
      while (process.Next() == abc::Level_Benign)
        if (work.TakeRecord() == abc::Level_Fatal) break;
      process.Kill();
    }
    work.Close();
  }
  static void runStrTo(const std::string& name, const std::string& kind) {
    lm::StrToWork work(name, kind);
    if (work.Open() == abc::Level_Benign)
      walk(*lm::STRINGS, *lm::RELATE_STRINGS, [&](abc::ProcessClass&) { return work.TakeRecord(); });
    work.Close();
  }
  static void runGrpTo(const std::string& target, const std::string& trnType, const std::string& kind) {
    lm::GrpToWork work(target, trnType, kind);
    if (work.Open() == abc::Level_Benign)
      walk(*lm::SOURCEFILE, *lm::RELATE_SOURCEFILE, [&](abc::ProcessClass& p) { return work.TakeRecord(p); });
    work.Close();
  }

  // Runs main as thread 1 of a program that loads the libraries as the host
  // does (then each thread gets its data files from their start-up), with the
  // data files named in the test's folder.
  void runLoaded(const std::function<void()>& main) {
    // Cleared first so TearDown leaves the data files alone. Names, group path and hot-key setting
    // are set again inside because each thread of the program gets its data files at start-up.
    ownDataFiles = false;
    char arg0[] = "lmsm";
    char* argv[] = {arg0};
    rt::runProgram(1, argv, lm::lmsmbLibraries(), [&] {
      nameDataFilesIn(dir);
      lm::G_SOU = dir + "/group.trn";
      lm::G_EXTRACTHOTKEYS = 1;
      main();
      return 0;
    });
  }

  // The text of every recorded box, in the order shown.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : responder->calls()) out.push_back(c.text);
    return out;
  }

  // False when the test runs in a program that loads the libraries, whose
  // start-up gives each thread its data files.
  bool ownDataFiles = true;
  // Takes the data files' errors through DllErrorsRef while this fixture owns them.
  RecordingErrors errors;
  std::shared_ptr<rt::HeadlessResponder> responder;
};
