#include "platform/rt/ini.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/rt/error.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

class Ini : public TempFolderTest {};

// The text in a byte-order-marked encoding, written out here by hand: "utf-8",
// "utf-16le" or "utf-16be" (no character past U+FFFF).
std::string encoded(std::u16string_view text, std::string_view encoding) {
  std::string out;
  if (encoding == "utf-8") {
    out = "\xEF\xBB\xBF";
    for (char16_t c : text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
  const bool little = encoding == "utf-16le";
  out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t c : text) {
    const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  }
  return out;
}

// Waits until the file's change time lies far enough from the clock that
// the readers hold what they read of it (times in whole milliseconds may be
// a coarse file system's, whose changes show later).
void waitTillSettled(const std::string& path) {
  auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const std::int64_t margin = st.st_ctim.tv_nsec % 1000000 == 0 ? 3500000000 : 400000000;
  ASSERT_TRUE(waitUntil([&] {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return ns(now) - ns(st.st_ctim) > margin;
  }));
}

// Gives the file this modification time; its change time becomes the clock's.
void setModified(const std::string& path, timespec when) {
  const timespec times[2] = {{0, UTIME_OMIT}, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The times the file was opened, as the kernel reports them.
class Opens {
 public:
  explicit Opens(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN), 0);
  }
  ~Opens() { ::close(fd_); }
  // The opens since the last call (read after each one: the kernel folds
  // like events that wait unread into one).
  int since() {
    int n = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t got; (got = ::read(fd_, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
        if (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ++n;
    return n;
  }

 private:
  int fd_;
};

TEST_F(Ini, ReadsAsWindowsDoes) {
  writeFile("read.ini",
            "orphan=before any section\r\n"
            "[Fonts]\r\n"
            "FontName =  \"Arial Unicode\"  \r\n"
            "FontSize=10\r\n"
            ";FontStyle=700\r\n"
            "FontStyle\r\n"
            "  fontsize = 12\r\n"
            "[ fonts ]\r\n"
            "FontColor=255\r\n"
            "[Quotes]\r\n"
            "single='x'\r\n"
            "lone=\"x\r\n"
            "empty=\"\"\r"  // a lone CR ends a line too
            "blank=\n"
            "[G\xC9N\xC9RAL]\r\n"
            "Cl\xC9=1\r\n");
  struct Case {
    const char* section;
    const char* entry;
    std::optional<std::string_view> deflt;
    const char* expected;
  } cases[] = {
      {"fonts", "FONTNAME", std::nullopt, "Arial Unicode"},
      {"Fonts", "fontsize", "0", "10"},                       // the first entry wins
      {"Fonts", "FontStyle", "d", "d"},                       // a comment and a line without "=" are no entries
      {"Fonts", "FontColor", "d", "d"},                       // the first section wins
      {"Fonts", "orphan", std::nullopt, ""},
      {"Quotes", "single", std::nullopt, "x"},
      {"Quotes", "lone", std::nullopt, "\"x"},
      {"Quotes", "empty", "d", ""},
      {"Quotes", "blank", "d", ""},
      {"Quotes", "missing", "dflt  ", "dflt"},                // the default loses its trailing blanks
      {"Missing", "x", std::nullopt, ""},
      {"g\xE9n\xE9ral", "cl\xE9", std::nullopt, "1"},         // Windows-1252 letters match without case
  };
  for (const auto& c : cases)
    EXPECT_EQ(rt::GETINI(c.section, c.entry, c.deflt, "read.ini"), c.expected) << c.section << "/" << c.entry;
  EXPECT_EQ(rt::GETINI("Fonts", "FontName", "none", ".\\missing.ini"), "none");

  EXPECT_EQ(rt::iniSections("READ.INI"), (std::vector<std::string>{"Fonts", "Quotes", "G\xC9N\xC9RAL"}));
  auto entries = rt::iniEntries("FONTS", "read.ini");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "FontName");
  EXPECT_EQ(entries[0].value, "Arial Unicode");
  EXPECT_EQ(entries[1].name, "FontSize");
  EXPECT_EQ(entries[1].value, "10");
}

TEST_F(Ini, EditsKeepEveryOtherLine) {
  const std::string before =
      "; preferences\r\n"
      "[Setup]\r\n"
      "  UserLanguage = enu\r\n"
      "bogus line\r\n"
      "Locale=1033\r\n"
      "; end of setup\r\n"
      "\r\n"
      "[Other]\r\n"
      "x=1";  // no line end at the end of the file
  writeFile("prefs.ini", before);

  EXPECT_TRUE(rt::PUTINI("SETUP", "userlanguage", "fra", "prefs.ini"));  // in place, own spelling kept
  EXPECT_TRUE(rt::PUTINI("setup", "LtfExt", "  ltf  ", "prefs.ini"));    // after the section's last entry
  EXPECT_TRUE(rt::PUTINI("Setup", "Locale", std::nullopt, "prefs.ini"));
  EXPECT_TRUE(rt::PUTINI("Setup", "Hot Keys", "", "prefs.ini"));
  EXPECT_TRUE(rt::PUTINI("other", "y", "2\r\nz=3", "prefs.ini"));          // a line break ends the value
  EXPECT_TRUE(rt::PUTINI("Paths", "LibSrc", "C:\\Lib", "prefs.ini"));
  EXPECT_EQ(readFile("prefs.ini"),
            "; preferences\r\n"
            "[Setup]\r\n"
            "  UserLanguage =fra\r\n"
            "bogus line\r\n"
            "LtfExt=ltf\r\n"
            "Hot Keys=\r\n"
            "; end of setup\r\n"
            "\r\n"
            "[Other]\r\n"
            "x=1\r\n"
            "y=2\r\n"
            "[Paths]\r\n"
            "LibSrc=C:\\Lib\r\n");

  EXPECT_TRUE(rt::deleteIniSection("SETUP", "prefs.ini"));
  EXPECT_EQ(readFile("prefs.ini"), "; preferences\r\n[Other]\r\nx=1\r\ny=2\r\n[Paths]\r\nLibSrc=C:\\Lib\r\n");
}

TEST_F(Ini, NewLinesFollowTheFileAndNewFilesUseCrLf) {
  writeFile("unix.ini", "[a]\nx=1\n");
  EXPECT_TRUE(rt::PUTINI("a", "y", "2", "unix.ini"));
  EXPECT_TRUE(rt::PUTINI("b", "z", "3", "unix.ini"));
  EXPECT_EQ(readFile("unix.ini"), "[a]\nx=1\ny=2\n[b]\nz=3\n");

  // Deleting what is not there creates nothing.
  EXPECT_TRUE(rt::PUTINI("File Error", "File Open Error", std::nullopt, ".\\VXLMErr.LOG"));
  EXPECT_FALSE(fs::exists("VXLMErr.LOG"));
  EXPECT_TRUE(rt::PUTINI("File Error", "File Open Error", "Access Denied (5)", ".\\VXLMErr.LOG"));
  EXPECT_EQ(readFile("VXLMErr.LOG"), "[File Error]\r\nFile Open Error=Access Denied (5)\r\n");
  // Quotes keep blanks a value would otherwise lose.
  EXPECT_TRUE(rt::PUTINI("File Error", "Name", "\"  padded  \"", ".\\vxlmerr.log"));
  EXPECT_EQ(rt::GETINI("FILE ERROR", "name", std::nullopt, "VXLMERR.LOG"), "  padded  ");
  EXPECT_EQ(rt::GETINI("File Error", "File Open Error", std::nullopt, ".\\VXLMErr.LOG"), "Access Denied (5)");
}

TEST_F(Ini, EmptyFileNameMeansWinIniAndDriveLettersMapToFolders) {
  EXPECT_TRUE(rt::PUTINI("VX Lingmark V5", "LMTA5", "C:\\LMTA", ""));
  EXPECT_EQ(readFile(dir + "/home/WIN.INI"), "[VX Lingmark V5]\r\nLMTA5=C:\\LMTA\r\n");
  EXPECT_EQ(rt::GETINI("vx lingmark v5", "lmta5"), "C:\\LMTA");

  setEnv("LM_DRIVE_C", dir + "/c");
  fs::create_directories(dir + "/c/Prog");
  EXPECT_TRUE(rt::PUTINI("Paths", "LibSrc", "x", "C:\\PROG\\LMSM.ini"));
  EXPECT_EQ(rt::GETINI("Paths", "LibSrc", std::nullopt, dir + "/c/Prog/lmsm.INI"), "x");

  EXPECT_FALSE(rt::PUTINI("Paths", "LibSrc", "x", "C:\\Nowhere\\LMSM.ini"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoPath);
  writeFile("locked.ini", "[a]\r\nx=1\r\n");
  fs::permissions("locked.ini", fs::perms::owner_read);
  EXPECT_FALSE(rt::PUTINI("a", "x", "2", "locked.ini"));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "locked.ini"), "1");
}

TEST_F(Ini, NamesThatWouldChangeWhatTheFileSaysAreRefused) {
  const std::string before = "[a]\r\nx=1\r\n";
  writeFile("names.ini", before);
  const struct {
    std::string section, entry;
  } refused[] = {
      {"a\nEVIL", "x"}, {"a", "x\r\nEVIL"}, {"a", std::string("x\0y", 3)},
      {"a\tb", "x"},    {"a", "x\x7F"},     {"a", "x=y"},
      {"a", "[b]"},     {"a", ";x"},        {"", "x"},
      {"a", "  "},
  };
  for (const auto& r : refused) {
    rt::clearError();
    EXPECT_FALSE(rt::PUTINI(r.section, r.entry, "v", "names.ini")) << r.section << "/" << r.entry;
    EXPECT_EQ(rt::ERRORCODE(), rt::err::BadParm) << r.section << "/" << r.entry;
  }
  EXPECT_EQ(readFile("names.ini"), before);
  // A bracket inside a name reads back as written.
  EXPECT_TRUE(rt::PUTINI("a]b", "x[1]", "v", "names.ini"));
  EXPECT_EQ(rt::GETINI("a]b", "x[1]", std::nullopt, "names.ini"), "v");
}

TEST_F(Ini, WritersOnManyThreadsLoseNoUpdate) {
  constexpr int kThreads = 8, kEach = 40;
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &failed] {
      // A writer kept from the lock past its limit (a busy machine) fails
      // with "locked" and leaves the file as it was; it tries again, as its
      // user would. Any other failure counts.
      for (int i = 0; i < kEach; ++i)
        while (!rt::PUTINI("T" + std::to_string(t % 2), "K" + std::to_string(t) + "_" + std::to_string(i),
                           std::to_string(i), "shared.ini"))
          if (rt::ERRORCODE() != rt::err::IsLocked) {
            ++failed;
            break;
          }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(rt::iniEntries("T0", "shared.ini").size() + rt::iniEntries("T1", "shared.ini").size(),
            static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(rt::GETINI("T1", "K7_39", std::nullopt, "shared.ini"), "39");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

// One edit changes many entries of a long file: each call finds its entry
// through the index, and what the file says afterwards is what the same calls
// made one by one would have made.
TEST_F(Ini, AnEditKeepsTheFirstSectionAndEntryRuleThroughManyChanges) {
  writeFile("menus.ini",
            "[m]\r\n1=a\r\n2=b\r\n;c\r\n\r\n"
            "[M]\r\n1=dup\r\n"
            "[n]\r\nk=1\r\nK=2\r\nz=3");
  std::vector<std::string> sections;
  std::vector<rt::IniEntry> entries;
  ASSERT_TRUE(rt::editINI("menus.ini", [&](rt::IniEdit& ini) {
    EXPECT_EQ(ini.get("M", "1"), "a");                // the first section of the name wins
    EXPECT_TRUE(ini.put("m", "3", "c"));              // after the last entry, before the comment
    EXPECT_TRUE(ini.put("m", "1", "A"));              // in place
    EXPECT_TRUE(ini.put("n", "k", std::nullopt));     // every "k" of the section goes
    EXPECT_EQ(ini.get("n", "K", "gone"), "gone");
    EXPECT_TRUE(ini.put("n", "k", "9"));              // then comes back last
    EXPECT_TRUE(ini.put("n", "z", std::nullopt));     // the section's last line goes...
    EXPECT_TRUE(ini.put("n", "y", "8"));              // ...so a new one follows "k"
    EXPECT_EQ(ini.get("m", "3"), "c");
    ini.deleteSection("m");                           // both [m] and [M]
    EXPECT_EQ(ini.get("M", "1", "none"), "none");
    EXPECT_TRUE(ini.put("M", "1", "again"));          // a new section, last
    sections = ini.sections();
    entries = ini.entries("N");
    return true;
  }));
  EXPECT_EQ(readFile("menus.ini"), "[n]\r\nk=9\r\ny=8\r\n[M]\r\n1=again\r\n");
  EXPECT_EQ(sections, (std::vector<std::string>{"n", "M"}));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name + "=" + entries[0].value + " " + entries[1].name + "=" + entries[1].value, "k=9 y=8");

  // A step that puts back the text it found gives the file back byte for byte.
  const std::string kept = readFile("menus.ini");
  ASSERT_TRUE(rt::editINI("menus.ini", [&](rt::IniEdit& ini) {
    const std::string before = ini.text();
    EXPECT_TRUE(ini.put("n", "x", "1"));
    EXPECT_NE(ini.text(), before);
    ini.replaceText(before);
    EXPECT_EQ(ini.get("n", "x", "none"), "none");
    return true;
  }));
  EXPECT_EQ(readFile("menus.ini"), kept);
}

// Whether a file is held for a later read or read every time hangs on its
// times: once they lie well behind the clock, any change gives it new ones.
// Both ways, every change is seen, whoever makes it and however.
TEST_F(Ini, AReaderSeesEveryChangeOfTheFile) {
  auto replaceByRename = [&](const std::string& text) {
    writeFile("next.ini", text);
    fs::rename("next.ini", "kept.ini");
  };
  auto settle = [] { waitTillSettled("kept.ini"); };
  for (bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "a settled file" : "a fresh file");
    writeFile("kept.ini", "[a]\r\nx=1\r\n");
    if (settled) settle();
    EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "kept.ini"), "1");
    writeFile("kept.ini", "[a]\r\nx=2\r\n");  // in place, the same size
    EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "kept.ini"), "2");
    if (settled) settle();
    EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "kept.ini"), "2");
    replaceByRename("[a]\r\nx=3\r\n");
    EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "kept.ini"), "3");
    if (settled) settle();
    EXPECT_EQ(rt::iniEntries("a", "kept.ini").size(), 1u);
    EXPECT_TRUE(rt::PUTINI("a", "x", "4", "kept.ini"));
    EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "kept.ini"), "4");
    EXPECT_TRUE(rt::PUTINI("b", "y", "5", "kept.ini"));
    EXPECT_EQ(rt::iniSections("kept.ini"), (std::vector<std::string>{"a", "b"}));
    fs::remove("kept.ini");
    EXPECT_EQ(rt::GETINI("a", "x", "none", "kept.ini"), "none");
  }
}

TEST_F(Ini, ReadersBesideAWriterNeverGoBack) {
  constexpr int kWrites = 60, kReaders = 4;
  ASSERT_TRUE(rt::PUTINI("c", "n", "0", "count.ini"));
  std::atomic<bool> done{false};
  std::atomic<int> wentBack{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r)
    readers.emplace_back([&] {
      long last = 0;
      while (!done) {
        const long n = std::stol(rt::GETINI("c", "n", "-1", "count.ini"));
        if (n < last) ++wentBack;
        last = n;
      }
    });
  for (int i = 1; i <= kWrites; ++i)
    while (!rt::PUTINI("c", "n", std::to_string(i), "count.ini") && rt::ERRORCODE() == rt::err::IsLocked) {
    }
  done = true;
  for (auto& t : readers) t.join();
  EXPECT_EQ(wentBack, 0);
  EXPECT_EQ(rt::GETINI("c", "n", std::nullopt, "count.ini"), std::to_string(kWrites));
}

// A file with a byte-order mark reads as Windows reads it, and a change
// writes it back in its own encoding, mark and line ends.
TEST_F(Ini, AFileWithAByteOrderMarkIsReadAndChangedInItsOwnEncoding) {
  const std::u16string before = u"[Fonts]\r\nName=Caf\u00e9 \u20ac\r\n[Menus]\n1=x\n";
  const std::u16string after = u"[Fonts]\r\nName=Caf\u00e9 \u20ac\r\n[Menus]\n1=x\n2=Cr\u00e8me\r\n";
  for (const char* encoding : {"utf-8", "utf-16le", "utf-16be"}) {
    SCOPED_TRACE(encoding);
    writeFile("marked.ini", encoded(before, encoding));
    EXPECT_EQ(rt::iniSections("marked.ini"), (std::vector<std::string>{"Fonts", "Menus"}));
    EXPECT_EQ(rt::GETINI("fonts", "name", std::nullopt, "marked.ini"), "Caf\xE9 \x80");
    EXPECT_TRUE(rt::PUTINI("Menus", "2", "Cr\xE8me", "marked.ini"));
    EXPECT_EQ(readFile("marked.ini"), encoded(after, encoding));
    EXPECT_EQ(rt::GETINI("Menus", "2", std::nullopt, "marked.ini"), "Cr\xE8me");
  }
}

// What the code page cannot hold reads as Windows' ANSI functions read it,
// but a change that would write the file back without it is refused, and
// the file stays as it was.
TEST_F(Ini, AFileWhoseTextWouldNotComeBackWholeIsNotChanged) {
  const struct {
    const char* what;
    std::string bytes;
    const char* encodingName;
  } cases[] = {
      {"a character past the code page", encoded(u"[a]\r\nx=\u4e2d\r\n", "utf-16le"), "UTF-16 little-endian"},
      {"a byte that is no UTF-8", "\xEF\xBB\xBF[a]\r\nx=\xFF\r\n", "UTF-8 with a byte-order mark"},
      {"an odd byte at the end", encoded(u"[a]\r\nx=?\r\n", "utf-16be") + std::string(1, 0), "UTF-16 big-endian"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("odd.ini", c.bytes);
    EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "odd.ini"), "?");
    EXPECT_TRUE(rt::PUTINI("a", "x", "?", "odd.ini")) << "nothing to change";
    EXPECT_FALSE(rt::PUTINI("a", "y", "1", "odd.ini"));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile);
    EXPECT_NE(rt::ERROR().find(c.encodingName), std::string::npos) << rt::ERROR();
    EXPECT_EQ(readFile("odd.ini"), c.bytes);
  }
}

// A rewrite of the same size whose modification time is set back (as a copy
// keeping times makes) is seen by a reader that held the file.
TEST_F(Ini, ASameSizeRewriteWithItsTimeSetBackIsSeen) {
  writeFile("kept.ini", "[a]\r\nx=1\r\n");
  struct stat st {};
  ASSERT_EQ(::stat("kept.ini", &st), 0);
  waitTillSettled("kept.ini");
  EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "kept.ini"), "1");
  writeFile("kept.ini", "[a]\r\nx=2\r\n");
  setModified("kept.ini", st.st_mtim);
  EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "kept.ini"), "2");
}

// A file dated ahead of the clock (unpacked from a machine whose clock ran
// ahead) is read once per change, not on every look-up.
TEST_F(Ini, AFileDatedAheadOfTheClockIsReadOncePerChange) {
  timespec ahead {};
  ::clock_gettime(CLOCK_REALTIME, &ahead);
  ahead.tv_sec += 24 * 3600;
  writeFile("ahead.ini", "[a]\r\nx=1\r\n");
  setModified("ahead.ini", ahead);
  Opens opens("ahead.ini");
  for (const char* value : {"1", "2"}) {
    SCOPED_TRACE(value);
    if (*value == '2') {
      writeFile("ahead.ini", "[a]\r\nx=2\r\n");
      setModified("ahead.ini", ahead);
      EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "ahead.ini"), "2");
    }
    waitTillSettled("ahead.ini");
    opens.since();
    EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "ahead.ini"), value);
    EXPECT_GT(opens.since(), 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(rt::GETINI("a", "x", std::nullopt, "ahead.ini"), value);
      EXPECT_EQ(opens.since(), 0);
    }
  }
}

}  // namespace
