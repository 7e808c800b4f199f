#pragma once
// A fresh folder per test with the editor's data layer made on the test's
// thread (and on every thread a test starts), lmta.INI in the folder, and the
// runtime's boxes answered and recorded.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "editor/dictionary.h"
#include "editor/langfile.h"
#include "editor/lmta.h"
#include "platform/rt/driver.h"
#include "platform/rt/locale.h"
#include "platform/rt/thread.h"
#include "support/temp_folder.h"

class LmtaTest : public TempFolderTest {
 protected:
  struct Entry {
    std::string lookup, luHotKey, replacement, repHotKey, type;
  };

  void SetUp() override {
    TempFolderTest::SetUp();
    rt::resetLocale();
    lmta::INIMgr.Init(dir + "/lmta.INI");
    lmta::G_LFEXT = "ltf";
    lmta::InitDataLayer();
    hooks_ = rt::registerThreadHooks("LMTA", [] { lmta::InitDataLayer(); }, [] { lmta::KillDataLayer(); });
  }
  void TearDown() override {
    lmta::CloseLangFile();
    // A window's thread may still be ending after the program's own has: its
    // end steps release the data layer, so they run before they are taken away.
    for (long t : rt::liveThreads())
      if (t != rt::THREAD()) rt::joinThread(t);
    rt::unregisterThreadHooks(hooks_);
    lmta::KillDataLayer();
    TempFolderTest::TearDown();
  }

  // A Type-layout file holding the entries, in this order.
  static void writeTypeFile(const std::string& path, const std::vector<Entry>& entries) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    lmta::TYPFILE_FILE f;
    f.writeName = path;
    ASSERT_TRUE(rt::CREATE(f));
    ASSERT_TRUE(rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyNone));
    for (const auto& e : entries) {
      f.rec.Lookup = e.lookup;
      f.rec.LuHotKey = e.luHotKey;
      f.rec.Replacement = e.replacement;
      f.rec.RepHotKey = e.repHotKey;
      f.rec.EntryType = e.type;
      ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
    }
    rt::CLOSE(f);
  }
  // A String-layout file holding the (source, replacement) pairs.
  static void writeStringFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& pairs) {
    lmta::STRFILE_FILE f;
    f.writeName = path;
    ASSERT_TRUE(rt::CREATE(f));
    ASSERT_TRUE(rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyNone));
    for (const auto& [source, replacement] : pairs) {
      f.rec.Source = source;
      f.rec.Replacement = replacement;
      ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
    }
    rt::CLOSE(f);
  }
  // The entries of a Type-layout file in key order, as "lookup|lu|replacement|rep|type".
  static std::vector<std::string> typeFileRows(const std::string& path) {
    lmta::TYPFILE_FILE f;
    f.writeName = path;
    std::vector<std::string> rows;
    if (!rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone)) return {"(not open: " + rt::ERROR() + ")"};
    rt::SET(f.LookupKey);
    while (rt::NEXT(f))
      rows.push_back(f.rec.Lookup.clip() + "|" + f.rec.LuHotKey.clip() + "|" + f.rec.Replacement.clip() + "|" +
                     f.rec.RepHotKey.clip() + "|" + f.rec.EntryType.clip());
    rt::CLOSE(f);
    return rows;
  }
  // LangFileQueue's rows in order, as typeFileRows gives them, with the icon last.
  static std::vector<std::string> queueRows() {
    std::vector<std::string> rows;
    for (long i = 1; i <= lmta::LangFileQueue.RECORDS(); ++i) {
      const auto& e = lmta::LangFileQueue.entry(i);
      rows.push_back(e.Lookup.clip() + "|" + e.LuHotKey.clip() + "|" + e.Replacement.clip() + "|" +
                     e.RepHotKey.clip() + "|" + e.EntryType.clip() + "|" + std::to_string(e.Icon));
    }
    return rows;
  }
  // Presses a button whose action opens a window of its own: the press ends
  // when that window has closed again.
  std::future<bool> pressing(rt::WindowRef on, long feq) {
    return std::async(std::launch::async, [this, on, feq] { return d.press(on, feq); });
  }
  // Answers the next file dialog with this file.
  void chooseFile(const std::string& path) {
    rt::DialogAnswer a;
    a.result = 1;
    a.file = path;
    d.dialogs().script(a, rt::DialogKind::FileDialog);
  }
  // Adds `count` entries "Imported N", N from `from` on, of the types
  // typeOf(N) names, to the file through a declaration of its own, as an
  // import does; false when it could not.
  static bool addEntries(const std::string& path, int from, int count, const char* (*typeOf)(int)) {
    lmta::TYPFILE_FILE f;
    f.writeName = path;
    if (!rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyNone)) return false;
    for (int i = from; i < from + count; ++i) {
      rt::CLEAR(f);
      f.rec.Lookup = "Imported " + std::to_string(i);
      f.rec.EntryType = typeOf(i);
      if (!rt::ADD(f)) return false;
    }
    rt::CLOSE(f);
    return true;
  }
  // The same from another process. Only where no other thread runs: a
  // child forked beside one (a desktop's) may find a lock it held taken for good.
  static bool addedByAnotherProgram(const std::string& path, int from, int count, const char* (*typeOf)(int)) {
    pid_t pid = ::fork();
    if (pid == 0) _exit(addEntries(path, from, count, typeOf) ? 0 : 2);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The boxes shown so far as "caption: text".
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (auto& c : d.dialogs().calls())
      if (c.kind == rt::DialogKind::Message || c.kind == rt::DialogKind::Stop)
        out.push_back(c.caption.value_or("") + ": " + c.text);
    return out;
  }

  // The last box shown, or "(no box)": a check on it fails, never reads past the list.
  std::string lastBox() {
    auto b = boxes();
    return b.empty() ? "(no box)" : b.back();
  }

  rt::TestDriver d;

 private:
  int hooks_ = 0;
};

// With a dictionary of the current code "enu" assigned as the frame assigns one.
class LmtaDictionary : public LmtaTest {
 protected:
  void SetUp() override {
    LmtaTest::SetUp();
    lmta::G_SLANGUAGE = "enu";
  }
  void TearDown() override {
    lmta::DictionaryAssigned = 0;
    lmta::DictFileName = "";
    LmtaTest::TearDown();
  }
  struct DictEntry {
    std::string language, lookup, replacement, repHotKey;
    long added = 0;
  };
  // A new dictionary holding the entries, assigned as the frame assigns one.
  void writeDictionary(const std::vector<DictEntry>& entries) {
    lmta::DictFileName = dir + "/dict.ldf";
    ASSERT_TRUE(rt::CREATE(*lmta::DictFile));
    ASSERT_TRUE(rt::OPEN(*lmta::DictFile));
    for (const auto& e : entries) {
      rt::CLEAR(*lmta::DictFile);
      lmta::DictFile->rec.LANGUAGE = e.language;
      lmta::DictFile->rec.LOOKUP = e.lookup;
      lmta::DictFile->rec.REPLACEMENT = e.replacement;
      lmta::DictFile->rec.REPHOTKEY = e.repHotKey;
      lmta::DictFile->rec.ADDED = e.added;
      ASSERT_TRUE(rt::ADD(*lmta::DictFile)) << rt::ERROR();
    }
    rt::CLOSE(*lmta::DictFile);
    lmta::DictionaryAssigned = 1;
  }
  // The dictionary's entries in key order, as "language|lookup|replacement|hot key|added".
  static std::vector<std::string> dictionaryRows() {
    std::vector<std::string> rows;
    if (!rt::OPEN(*lmta::DictFile)) return {"(not open: " + rt::ERROR() + ")"};
    rt::SET(lmta::DictFile->LookupKey);
    while (rt::NEXT(*lmta::DictFile))
      rows.push_back(lmta::DictFile->rec.LANGUAGE.clip() + "|" + lmta::DictFile->rec.LOOKUP.clip() + "|" +
                     lmta::DictFile->rec.REPLACEMENT.clip() + "|" + lmta::DictFile->rec.REPHOTKEY.clip() + "|" +
                     std::to_string(static_cast<long>(lmta::DictFile->rec.ADDED)));
    rt::CLOSE(*lmta::DictFile);
    return rows;
  }
  void loadEntries(const std::vector<Entry>& entries) {
    writeTypeFile(dir + "/app.ltf", entries);
    chooseFile(dir + "/app.ltf");
    lmta::OpenLangFile();
    ASSERT_TRUE(lmta::LangFileLoaded);
  }
};
