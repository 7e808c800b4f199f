#include "editor/langfile.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "lmta_fixture.h"
#include "platform/rt/ini.h"
#include "support/small_disk.h"
#include "platform/rt/message.h"
#include "platform/rt/file.h"
#include "platform/rt/path.h"
#include "support/damaged_page.h"

namespace {

using namespace lmta;
using Rows = std::vector<std::string>;

// Answers every box as `next` does; while one of that caption is open, runs `during` first.
struct WhileAsked : rt::Responder {
  WhileAsked(std::string c, std::shared_ptr<rt::Responder> n, std::function<void()> d)
      : caption(std::move(c)), next(std::move(n)), during(std::move(d)) {}
  rt::DialogAnswer answer(const rt::DialogRequest& r) override {
    if (r.caption == caption) during();
    return next->answer(r);
  }
  std::string caption;
  std::shared_ptr<rt::Responder> next;
  std::function<void()> during;
};

// Another program with a file open, as `tail -f` keeps one, until end().
class OtherProgram {
 public:
  ~OtherProgram() { end(); }
  void start(const std::string& path) {
    int ready[2], hold[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(hold), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      ::prctl(PR_SET_NAME, "tail");
      char c = ::open(path.c_str(), O_RDONLY) >= 0 ? 'y' : 'n';
      if (::write(ready[1], &c, 1) != 1) _exit(3);
      if (::read(hold[0], &c, 1) < 0) _exit(4);  // returns when the test closes its end
      _exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char c = 0;
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y') << "the other program could not open " << path;
    ::close(ready[0]);
  }
  void end() {
    if (pid_ <= 0) return;
    ::close(hold_);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
};

class LmtaLangFile : public LmtaTest {
 protected:
  // The names in the file's folder that start with its name, sorted.
  static Rows filesBeside(const std::string& path) {
    std::filesystem::path p(path);
    Rows names;
    for (const auto& e : std::filesystem::directory_iterator(p.parent_path()))
      if (e.path().filename().string().rfind(p.filename().string(), 0) == 0) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A Type file of `count` entries "Text 1000", "Text 1001", ... without translations.
  static void writeTexts(const std::string& path, int count) {
    std::vector<Entry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({"Text " + std::to_string(1000 + i), "", "", "", "Text"});
    writeTypeFile(path, entries);
  }
};

TEST_F(LmtaLangFile, OpensATypeFileSortedWithIconsAndSavesTheWholeQueueInItsPlace) {
  std::string path = dir + "/data/app.ltf";
  writeTypeFile(path, {{"Open", "O", "Ouvrir", "O", "Text"},
                       {"Close", "", "", "", "WinTitle"},
                       {"Close", "C", "Fermer", "F", "MenuItem"},
                       {"Odd", "", "", "", "Window"}});
  chooseFile(path);
  OpenLangFile();
  ASSERT_EQ(LangFileLoaded, 1);
  EXPECT_EQ(LangFile.layout(), TypeLayout);
  // Sorted by text, then type; an unknown type becomes a String.
  EXPECT_EQ(queueRows(), (Rows{"Close|C|Fermer|F|MenuItem|3", "Close||||WinTitle|7", "Odd||||String|1",
                               "Open|O|Ouvrir|O|Text|5"}));
  EXPECT_EQ(rt::GETINI("Setup", "LastFile", "", dir + "/lmta.INI"), path);
  EXPECT_EQ(rt::GETINI("Setup", "LastType", "", dir + "/lmta.INI"), "2");
  EXPECT_EQ(rt::PATH(), dir);  // the folder the dialog started in is left again

  // Nothing changed: the file is not written at all, so the type read as a
  // String stays as it is stored.
  const Rows stored = typeFileRows(path);
  ASSERT_EQ(stored[2], "Odd||||Window");
  EXPECT_TRUE(SaveLangFile());
  EXPECT_EQ(typeFileRows(path), stored);

  LangFileQueue.GET(2);
  LangFileQueue.Replacement = "Fermeture";
  LangFileQueue.PUT();
  LangFileQueue.GET(4);
  LangFileQueue.DELETE();
  LangFileChanged = 1;
  ASSERT_TRUE(SaveLangFile());
  EXPECT_EQ(LangFileChanged, 0);
  EXPECT_EQ(typeFileRows(path), (Rows{"Close|C|Fermer|F|MenuItem", "Close||Fermeture||WinTitle", "Odd||||String"}));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST_F(LmtaLangFile, AStringFileLoadsWithBlankKeysAndTypesAndSavesOnlyItsTwoFields) {
  std::string path = dir + "/app.str";
  writeStringFile(path, {{"&Open", "&Ouvrir"}});
  chooseFile(path);
  OpenLangFile();
  ASSERT_EQ(LangFile.layout(), StringLayout);
  EXPECT_EQ(queueRows(), (Rows{"&Open||&Ouvrir|||1"}));
  EXPECT_EQ(rt::GETINI("Setup", "LastType", "", dir + "/lmta.INI"), "1");

  LangFileQueue.GET(1);
  LangFileQueue.Replacement = "O&uvrir";
  LangFileQueue.RepHotKey = "u";
  LangFileQueue.PUT();
  LangFileChanged = 1;
  ASSERT_TRUE(SaveLangFile());
  STRFILE_FILE f;
  f.writeName = path;
  ASSERT_TRUE(rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone));
  rt::SET(f);
  ASSERT_TRUE(rt::NEXT(f));
  EXPECT_EQ(f.rec.Replacement.clip(), "O&uvrir");
  EXPECT_FALSE(rt::NEXT(f));
  rt::CLOSE(f);
}

TEST_F(LmtaLangFile, TypesThatBothReadAsStringBecomeOneEntryKeepingATranslation) {
  std::string path = dir + "/app.ltf";
  writeTypeFile(path, {{"Save", "", "", "", "Window"}, {"Save", "", "Enregistrer", "", "String"},
                       {"Save", "", "Sauver", "", "Frame"}});
  chooseFile(path);
  OpenLangFile();
  EXPECT_EQ(queueRows(), (Rows{"Save||Enregistrer||String|1"}));
  EXPECT_EQ(LangFileChanged, 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find("2 entries"), std::string::npos) << boxes()[0];
  ASSERT_TRUE(SaveLangFile());
  EXPECT_EQ(typeFileRows(path), (Rows{"Save||Enregistrer||String"}));
}

// A page of the file damaged: opening it says that the read failed, naming
// the file, and loads nothing, so that no save can put the entries read
// before the damage in the place of the whole file.
TEST_F(LmtaLangFile, ADamagedPageIsReportedAndNothingIsLoaded) {
  std::string path = dir + "/app.ltf";
  writeTexts(path, 21);
  damagePageHolding(path, "Text 1000");
  const std::string bytes = readFile(path);
  chooseFile(path);
  OpenLangFile();
  EXPECT_EQ(boxes(), (Rows{"File Error: Error reading LangFile: Invalid Data File||" + path}));
  EXPECT_EQ(LangFileLoaded, 0);
  EXPECT_EQ(LangFileQueue.RECORDS(), 0);
  EXPECT_TRUE(SaveLangFile());  // nothing loaded: nothing written
  EXPECT_EQ(readFile(path), bytes);
}

TEST_F(LmtaLangFile, AFailedSaveLeavesTheFileAsItWasAndKeepsTheChange) {
  std::string folder = dir + "/data", path = folder + "/app.ltf";
  writeTypeFile(path, {{"Open", "", "Ouvrir", "", "Text"}});
  chooseFile(path);
  OpenLangFile();
  LangFileQueue.GET(1);
  LangFileQueue.Replacement = "Ouvrez";
  LangFileQueue.PUT();
  LangFileChanged = 1;

  // Each fault is made, the save fails with the box, and the fault is undone.
  struct Fault {
    std::string name, box;
    std::function<void()> make, undo;
  };
  std::unique_ptr<rt::Replacement> otherSave;
  OtherProgram other;
  const Fault faults[] = {
      {"the folder went away", "File Error: Error re-creating LangFile: Path Not Found",
       [&] { std::filesystem::rename(folder, dir + "/gone"); }, [&] { std::filesystem::rename(dir + "/gone", folder); }},
      // Whoever runs the program: a superuser's write would pass.
      {"the file was made read-only", "File Error: Error re-creating LangFile: Access Denied",
       [&] { ::chmod(path.c_str(), 0444); }, [&] { ::chmod(path.c_str(), 0644); }},
      {"another save keeps its turn", "File Error: The language file is being saved by another window or program.",
       [&] {
         otherSave = std::make_unique<rt::Replacement>();
         ASSERT_TRUE(otherSave->begin(path, 0)) << rt::ERROR();
       },
       [&] { otherSave.reset(); }},
      {"another program has the file open",
       "File Error: Error re-creating LangFile: Another program has the file open (tail, process ",
       [&] { other.start(path); }, [&] { other.end(); }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    fault.make();
    EXPECT_FALSE(SaveLangFile());
    EXPECT_EQ(LangFileChanged, 1);
    EXPECT_EQ(lastBox().rfind(fault.box, 0), 0u) << lastBox();
    EXPECT_NE(lastBox().find("as it was"), std::string::npos);
    fault.undo();
    EXPECT_EQ(typeFileRows(path), (Rows{"Open||Ouvrir||Text"}));
    EXPECT_EQ(filesBeside(path), (Rows{"app.ltf"}));
  }
  EXPECT_TRUE(SaveLangFile());
  EXPECT_EQ(typeFileRows(path), (Rows{"Open||Ouvrez||Text"}));
}

// A save on a disk with no room for the new file says the disk is full, in
// the words the host and VXCL use, and leaves the file as it was.
TEST_F(LmtaLangFile, ASaveOnAFullDiskSaysNoSpaceLeft) {
  SmallDisk disk(dir + "/small", "16m");
  if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here (it needs root)";
  const std::string path = disk.folder() + "/app.ltf";
  std::vector<Entry> entries;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(10000 + i);
    entries.push_back({"Text " + n + std::string(60, 'x'), "", "Texte " + n + std::string(60, 'y'), "", "Text"});
  }
  writeTypeFile(path, entries);
  const std::string bytes = readFile(path);
  chooseFile(path);
  OpenLangFile();
  LangFileQueue.GET(1);
  LangFileQueue.Replacement = "Changed";
  LangFileQueue.PUT();
  LangFileChanged = 1;
  disk.fill(96 * 1024);
  EXPECT_FALSE(SaveLangFile());
  disk.empty();
  EXPECT_NE(lastBox().find("No space left on device"), std::string::npos) << lastBox();
  EXPECT_EQ(lastBox().find("File System Error"), std::string::npos) << lastBox();
  EXPECT_EQ(readFile(path), bytes);
}

// Several LMTA processes load one language file, each adds an entry of its
// own, and all save at the same moment. Saves take turns: the file ends as
// the whole file of one saver that reported success, never empty or mixed,
// and nothing of the saves is left beside it.
TEST_F(LmtaLangFile, SavesOfOneFileByProcessesAtOnceEachLandWhole) {
  std::vector<Entry> base;
  Rows baseRows;
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(1000 + i);
    base.push_back({"Text " + n, "", "Texte " + n, "", "Text"});
    baseRows.push_back("Text " + n + "||Texte " + n + "||Text");
  }
  for (int savers : {2, 4, 8}) {
    SCOPED_TRACE(std::to_string(savers) + " savers");
    std::string path = dir + "/app" + std::to_string(savers) + ".ltf";
    writeTypeFile(path, base);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> pids;
    for (int k = 0; k < savers; ++k) {
      pid_t pid = ::fork();
      if (pid == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        LangFile.bind(TypeLayout, path);
        if (!LoadBoundLangFile()) _exit(3);
        char c = 'r';
        if (::write(ready[1], &c, 1) != 1) _exit(4);
        ::read(go[0], &c, 1);  // returns when the test closes its end: all start at once
        LangFileQueue.CLEAR();
        LangFileQueue.Lookup = "Saver " + std::to_string(k);
        LangFileQueue.EntryType = "Text";
        LangFileQueue.Icon = 5;
        LangFileQueue.ADD();
        LangFileChanged = 1;
        _exit(SaveLangFile() ? 0 : 1);
      }
      pids.push_back(pid);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char c;
    for (int k = 0; k < savers; ++k) ASSERT_EQ(::read(ready[0], &c, 1), 1) << "a saver did not load the file";
    ::close(ready[0]);
    ::close(go[1]);
    std::set<std::string> saved;
    for (int k = 0; k < savers; ++k) {
      int status = 0;
      ::waitpid(pids[k], &status, 0);
      ASSERT_TRUE(WIFEXITED(status)) << "saver " << k;
      ASSERT_LE(WEXITSTATUS(status), 1) << "saver " << k;  // saved, or refused with a box
      if (WEXITSTATUS(status) == 0) saved.insert("Saver " + std::to_string(k) + "||||Text");
    }
    ASSERT_FALSE(saved.empty());
    Rows rows = typeFileRows(path);
    ASSERT_EQ(rows.size(), baseRows.size() + 1) << (rows.empty() ? "an empty file" : rows.front());
    Rows rest(rows.begin() + 1, rows.end());
    EXPECT_EQ(rest, baseRows);
    EXPECT_EQ(saved.count(rows.front()), 1u) << rows.front() << " did not report its save";
    EXPECT_EQ(filesBeside(path), (Rows{std::filesystem::path(path).filename().string()}));
  }
}

// A saver killed at any moment leaves the file either as its last reported
// save wrote it or as the save it was making: one generation, whole.
TEST_F(LmtaLangFile, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  constexpr int kRows = 300;
  std::string path = dir + "/app.ltf";
  auto generation = [&](int gen) {
    std::vector<Entry> entries;
    for (int i = 0; i < kRows; ++i)
      entries.push_back({"Text " + std::to_string(1000 + i), "", "Gen " + std::to_string(gen), "", "Text"});
    return entries;
  };
  writeTypeFile(path, generation(0));
  std::mt19937 rng(20261214u);
  int gen = 0, killsThatLeftFiles = 0;
  for (int trial = 0; trial < 12; ++trial) {
    auto delay = std::chrono::microseconds(rng() % 400000);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", killed after " + std::to_string(delay.count()) + " us");
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    const int from = gen;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(reports[0]);
      LangFile.bind(TypeLayout, path);
      if (!LoadBoundLangFile()) _exit(3);
      for (int g = from + 1;; ++g) {
        LangFileQueue.FREE();
        for (const Entry& e : generation(g)) {
          LangFileQueue.CLEAR();
          LangFileQueue.Lookup = e.lookup;
          LangFileQueue.Replacement = e.replacement;
          LangFileQueue.EntryType = e.type;
          LangFileQueue.ADD();
        }
        LangFileChanged = 1;
        if (!SaveLangFile()) _exit(1);
        if (::write(reports[1], &g, sizeof g) != sizeof g) _exit(2);
      }
    }
    ::close(reports[1]);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saver ended by itself: " << WEXITSTATUS(status);
    killsThatLeftFiles += filesBeside(path).size() > 1;
    int reported = from, g;
    while (::read(reports[0], &g, sizeof g) == sizeof g) reported = g;
    ::close(reports[0]);

    Rows rows = typeFileRows(path);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows)) << (rows.empty() ? "an empty file" : rows.front());
    std::string first = rows.front().substr(rows.front().find("||") + 2);
    gen = std::stoi(first.substr(4, first.find('|') - 4));
    EXPECT_TRUE(gen == reported || gen == reported + 1) << "generation " << gen << " after " << reported;
    for (const std::string& row : rows)
      ASSERT_NE(row.find("||Gen " + std::to_string(gen) + "||"), std::string::npos) << "a mixed file: " << row;
  }
  // The next save takes away what the killed ones left beside the file.
  ASSERT_GT(killsThatLeftFiles, 0) << "no kill came while a save was being built";
  LangFile.bind(TypeLayout, path);
  ASSERT_TRUE(LoadBoundLangFile());
  LangFileChanged = 1;
  EXPECT_TRUE(SaveLangFile());
  EXPECT_EQ(filesBeside(path), (Rows{"app.ltf"}));
}

// Another program (an import) adds entries to the file while LMTA has it
// loaded. LMTA's save then asks before it writes: nobody answering (a
// headless run) refuses the save and leaves the file as it is; Reload takes
// the file as it is now; Save Over It writes the entries LMTA has.
TEST_F(LmtaLangFile, ASaveAfterAnotherProgramChangedTheFileAsksFirst) {
  std::string path = dir + "/app.ltf";
  writeTexts(path, 200);
  chooseFile(path);
  OpenLangFile();
  ASSERT_EQ(LangFileQueue.RECORDS(), 200);
  auto edit = [] {
    LangFileQueue.GET(1);
    LangFileQueue.Replacement = "Edited";
    LangFileQueue.PUT();
    LangFileChanged = 1;
  };
  auto othersAdd = [&](int count) {
    static int next = 0;
    int from = next;
    next += count;
    ASSERT_TRUE(addedByAnotherProgram(path, from, count, [](int) { return "Text"; }));
  };
  auto asked = [&] {
    auto b = boxes();
    return std::count_if(b.begin(), b.end(), [](const std::string& t) { return t.rfind("Language File Changed:", 0) == 0; });
  };

  edit();
  othersAdd(21);
  EXPECT_FALSE(SaveLangFile());
  EXPECT_EQ(asked(), 1);
  EXPECT_EQ(lastBox().rfind("File Error: The language file was changed by another program", 0), 0u) << lastBox();
  EXPECT_EQ(typeFileRows(path).size(), 221u);
  EXPECT_EQ(LangFileChanged, 1);

  d.dialogs().script(1L, rt::DialogKind::Message);  // Reload
  EXPECT_TRUE(SaveLangFile());
  EXPECT_EQ(LangFileQueue.RECORDS(), 221);
  EXPECT_EQ(LangFileChanged, 0);
  EXPECT_EQ(typeFileRows(path).size(), 221u);

  edit();
  othersAdd(5);
  d.dialogs().script(2L, rt::DialogKind::Message);  // Save Over It
  EXPECT_TRUE(SaveLangFile());
  EXPECT_EQ(asked(), 3);
  Rows rows = typeFileRows(path);
  EXPECT_EQ(rows.size(), 221u);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Imported 20||||Text"), rows.end());

  // Nobody changed it since: saved without a question.
  edit();
  EXPECT_TRUE(SaveLangFile());
  EXPECT_EQ(asked(), 3);
  EXPECT_EQ(filesBeside(path), (Rows{"app.ltf"}));
}

// While the box asking about another program's change is open, nobody
// holds the file's writers' turn: another LMTA saving the file meanwhile is
// not kept waiting, and the reload the person then chooses takes its entries.
TEST_F(LmtaLangFile, AnotherSaveGoesAheadWhileTheChangedFileBoxIsOpen) {
  std::string path = dir + "/app.ltf";
  writeTexts(path, 50);
  chooseFile(path);
  OpenLangFile();
  ASSERT_EQ(LangFileQueue.RECORDS(), 50);
  int saved[2], go[2];
  ASSERT_EQ(::pipe(saved), 0);
  ASSERT_EQ(::pipe(go), 0);
  // The other LMTA loads the file, saves an entry of its own, and when told
  // to, saves a second one.
  pid_t other = ::fork();
  if (other == 0) {
    ::close(saved[0]);
    ::close(go[1]);
    LangFile.bind(TypeLayout, path);
    if (!LoadBoundLangFile()) _exit(3);
    for (int n = 1; n <= 2; ++n) {
      LangFileQueue.CLEAR();
      LangFileQueue.Lookup = "Other " + std::to_string(n);
      LangFileQueue.EntryType = "Text";
      LangFileQueue.Icon = 5;
      LangFileQueue.ADD();
      LangFileChanged = 1;
      if (!SaveLangFile()) _exit(n);
      char c = 's';
      // Told by the test closing its end.
      if (n == 1 && (::write(saved[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 0)) _exit(4);
    }
    _exit(0);
  }
  ::close(saved[1]);
  ::close(go[0]);
  char c;
  ASSERT_EQ(::read(saved[0], &c, 1), 1) << "the other LMTA did not save";
  ::close(saved[0]);

  // The box is open: the other LMTA saves now, and is waited for; then the
  // person chooses Reload.
  int otherStatus = -1;
  auto boxOpen = std::make_shared<WhileAsked>("Language File Changed", rt::responder(), [&] {
    ::close(go[1]);
    ::waitpid(other, &otherStatus, 0);
  });
  rt::setResponder(boxOpen);
  d.dialogs().script(1L, rt::DialogKind::Message);
  LangFileQueue.GET(1);
  LangFileQueue.Replacement = "Edited";
  LangFileQueue.PUT();
  LangFileChanged = 1;
  const bool reloaded = SaveLangFile();
  rt::setResponder(boxOpen->next);
  if (otherStatus == -1) {
    ::close(go[1]);
    ::waitpid(other, &otherStatus, 0);
    FAIL() << "the save did not ask";
  }
  ASSERT_TRUE(WIFEXITED(otherStatus));
  EXPECT_EQ(WEXITSTATUS(otherStatus), 0) << "the other save was refused while the box was open";
  EXPECT_TRUE(reloaded) << lastBox();
  Rows rows = queueRows();
  EXPECT_EQ(rows.size(), 52u);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Other 2||||Text|5"), rows.end());
  EXPECT_EQ(typeFileRows(path).size(), 52u);
  EXPECT_EQ(filesBeside(path), (Rows{"app.ltf"}));
}

// The file was read while the program had no descriptor to spare for
// taking its stamp: the save cannot tell whether another program changed
// the file since, so it asks as for a change. Nobody answering refuses it;
// Save Over It saves.
TEST_F(LmtaLangFile, ASaveThatCannotTellWhetherTheFileChangedAsks) {
  std::string path = dir + "/app.ltf";
  writeTexts(path, 20);
  enum { Refused = 1, Asked = 2, FileKept = 4, SavedOver = 8, NoStamp = 16, NotLoaded = 32 };
  pid_t pid = ::fork();
  if (pid == 0) {
    auto openDescriptors = [] {
      std::set<int> fds;
      DIR* listing = ::opendir("/proc/self/fd");
      while (const dirent* e = listing ? ::readdir(listing) : nullptr)
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != ::dirfd(listing)) fds.insert(std::atoi(e->d_name));
      if (listing) ::closedir(listing);
      return fds;
    };
    LangFile.bind(TypeLayout, path);
    // A first load, so that the one under the limit below takes no
    // descriptor for anything met the first time (a sanitizer's checks do).
    if (!LoadBoundLangFile()) _exit(NotLoaded);
    // The descriptors an open of the file takes (measured after a first
    // open, which may keep some for the process)...
    std::size_t needed = 0;
    for (int round = 0; round < 2; ++round) {
      const std::size_t before = openDescriptors().size();
      if (!rt::OPEN(LangFile.file(), rt::access::ReadOnly | rt::access::DenyNone)) _exit(NotLoaded);
      needed = openDescriptors().size() - before;
      rt::CLOSE(LangFile.file());
    }
    // ...and no more are left free.
    rlimit was{};
    ::getrlimit(RLIMIT_NOFILE, &was);
    const std::set<int> inUse = openDescriptors();
    rlimit low = was;
    low.rlim_cur = 0;
    for (std::size_t spare = 0; spare < needed; ++low.rlim_cur)
      if (!inUse.count(static_cast<int>(low.rlim_cur))) ++spare;
    ::setrlimit(RLIMIT_NOFILE, &low);
    // (With the file open, as when it is read, no stamp can be taken.)
    const bool noStamp =
        rt::OPEN(LangFile.file(), rt::access::ReadOnly | rt::access::DenyNone) && rt::contentStamp(path).empty();
    rt::CLOSE(LangFile.file());
    const bool loaded = LoadBoundLangFile();
    ::setrlimit(RLIMIT_NOFILE, &was);
    if (!loaded) _exit(NotLoaded);
    int result = noStamp ? NoStamp : 0;
    LangFileQueue.GET(1);
    LangFileQueue.Replacement = "Edited";
    LangFileQueue.PUT();
    LangFileChanged = 1;
    if (!SaveLangFile()) result |= Refused;
    for (const std::string& b : boxes())
      if (b.rfind("Language File Changed: Whether another program changed", 0) == 0) result |= Asked;
    auto firstRow = [&] {
      const Rows rows = typeFileRows(path);
      return rows.empty() ? std::string() : rows.front();
    };
    if (firstRow() == "Text 1000||||Text") result |= FileKept;
    d.dialogs().script(2L, rt::DialogKind::Message);  // Save Over It
    if (SaveLangFile() && firstRow() == "Text 1000||Edited||Text") result |= SavedOver;
    _exit(result);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  const int result = WEXITSTATUS(status);
  ASSERT_FALSE(result & NotLoaded) << "the file did not load with the descriptors an open takes";
  ASSERT_TRUE(result & NoStamp) << "a stamp could still be taken: the case is not made";
  EXPECT_TRUE(result & Asked) << "the save did not ask";
  EXPECT_TRUE(result & Refused) << "the save went ahead unanswered";
  EXPECT_TRUE(result & FileKept);
  EXPECT_TRUE(result & SavedOver);
  EXPECT_EQ(filesBeside(path), (Rows{"app.ltf"}));
}

// A save that fails for want of room (here the process may write files of
// a few kilobytes only) says so, leaves the file as it was and leaves nothing
// of its own beside it.
TEST_F(LmtaLangFile, ASaveThatRunsOutOfRoomLeavesNothingBeside) {
  std::string path = dir + "/app.ltf";
  writeTexts(path, 40);
  pid_t pid = ::fork();
  if (pid == 0) {
    LangFile.bind(TypeLayout, path);
    if (!LoadBoundLangFile()) _exit(2);
    for (int i = 0; i < 2000; ++i) {
      LangFileQueue.CLEAR();
      LangFileQueue.Lookup = "More " + std::to_string(i);
      LangFileQueue.Replacement = std::string(250, 'x');
      LangFileQueue.EntryType = "Text";
      LangFileQueue.ADD();
    }
    LangFileChanged = 1;
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit room{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &room);
    _exit(SaveLangFile() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail";
  EXPECT_EQ(typeFileRows(path).size(), 40u);
  EXPECT_EQ(filesBeside(path), (Rows{"app.ltf"}));
}

TEST_F(LmtaLangFile, AFileOfNeitherLayoutIsRefused) {
  std::string path = dir + "/notes.ltf";
  writeFile(path, "just some text\r\n");
  chooseFile(path);
  OpenLangFile();
  EXPECT_EQ(LangFileLoaded, 0);
  EXPECT_FALSE(LangFile.bound());
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].substr(0, 26), "Language File Open Error: ");
}

}  // namespace
