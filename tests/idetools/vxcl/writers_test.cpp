// Both IDE tools' writers of users' files run as separate processes, several
// at once on one file and killed while they write: nothing another run added
// is lost, and a killed run leaves the old file or the new one.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "idetools/vxcl/envvar.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/win/lockedfile.h"
#include "platform/win/registry.h"
#include "platform/win/userfolder.h"
#include "vxcl_fixture.h"

namespace {

using Args = std::vector<std::string>;

class WritersTest : public VxclTest {
 protected:
  void SetUp() override {
    VxclTest::SetUp();
    setEnv("LM_BACKEND", "headless");
    setEnv("LM_WIN9X", std::nullopt);
  }

  // One writer: the files it changes (the first holds `start` before the
  // runs), the command of run i, and whether run i's item is there afterwards.
  struct Writer {
    std::string name;
    std::vector<std::string> files;
    std::string start;
    std::function<Args(int)> command;
    std::function<bool(int)> has;
    bool appends = false;  // each run adds a line of its own, with the time of the run
  };

  std::vector<Writer> writers() {
    const std::string tpl = dir + "/c/T/app.tpl";
    auto menus = [this] {
      std::vector<std::string> out;
      for (int n = 1;; ++n) {
        std::string e = rt::GETINI("User Menus", std::to_string(n), "", ide.iniFile);
        if (e.empty()) return out;
        out.push_back(e);
      }
    };
    // The entry once in the numbered list, and its program set.
    auto menuHas = [this, menus](const std::string& entry, const std::string& tag, const std::string& program) {
      auto all = menus();
      return std::count(all.begin(), all.end(), entry) == 1 &&
             rt::GETINI("User Applications", tag, "", ide.iniFile) == program;
    };
    auto envHas = [](int i) {
      const std::string item = "C:\\E" + std::to_string(i);
      win::HKEY key = 0;
      char data[4096] = {};
      win::DWORD size = sizeof data - 1;
      bool inRegistry = false;
      if (win::RegOpenKeyExA(win::HKEY_LOCAL_MACHINE,
                             "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", 0, win::KEY_READ,
                             &key) == win::ERROR_SUCCESS) {
        inRegistry = win::RegQueryValueExA(key, "LMVAR", nullptr, nullptr, reinterpret_cast<unsigned char*>(data),
                                           &size) == win::ERROR_SUCCESS &&
                     vxcl::listHoldsItem(data, item);
        win::RegCloseKey(key);
      }
      const std::string file = readFile(vxcl::environmentFile()), local = rt::diskPath(item);
      return inRegistry &&
             (file.find(local + ":") != std::string::npos || file.find(local + "\n") != std::string::npos);
    };
    auto logHas = [this](int i) {
      // Run i's line is the one of build i + 1: each build once.
      char build[16];
      std::snprintf(build, sizeof build, ".%04d')", i + 1);
      const std::string log = readFile(dir + "/Version.vxi");
      std::size_t first = log.find(build);
      return first != std::string::npos && log.find(build, first + 1) == std::string::npos;
    };
    return {
        {"vxcl RED",
         {ide.redFile},
         "[Common]\r\n*.clw=.\r\n",
         [](int i) {
           return Args{LM_VXCL, "RED", "Common", "*.clw", "C:\\P" + std::to_string(i)};
         },
         [this](int i) {
           return vxcl::listHoldsItem(rt::GETINI("Common", "*.clw", "", ide.redFile), "C:\\P" + std::to_string(i));
         }},
        {"zevrin RED",
         {ide.redFile},
         "[Common]\r\n*.tpl=.\r\n",
         [](int i) { return Args{LM_ZEVRIN, "RED", "Common", "*.tpl", "C:\\Z" + std::to_string(i), "60"}; },
         [this](int i) {
           return vxcl::listHoldsItem(rt::GETINI("Common", "*.tpl", "", ide.redFile), "C:\\Z" + std::to_string(i));
         }},
        {"vxcl USERMENU",
         {ide.iniFile},
         "[User Menus]\r\n1=Tools/Old|OLD0\r\n[User Applications]\r\nOLD0=old.exe\r\n",
         [](int i) {
           return Args{LM_VXCL, "USERMENU", "App" + std::to_string(i), "Tools-Item" + std::to_string(i),
                       "C:\\a" + std::to_string(i) + ".exe"};
         },
         [menuHas](int i) {
           const std::string s = std::to_string(i);
           return menuHas("Tools/Item" + s + "|App" + s, "App" + s, "C:\\a" + s + ".exe") &&
                  menuHas("Tools/Old|OLD0", "OLD0", "old.exe");
         }},
        {"zevrin MENU",
         {ide.iniFile},
         "[User Menus]\r\n1=A&ccessories/Old|OLD0\r\n[User Applications]\r\nOLD0=old.exe\r\n",
         [](int i) {
           const std::string s = std::to_string(i);
           return Args{LM_ZEVRIN, "MENU", "Item" + s, "TAG" + s, "C:\\z" + s + ".exe", "60"};
         },
         [menuHas](int i) {
           const std::string s = std::to_string(i);
           return menuHas("A&ccessories/Item" + s + "|TAG" + s, "TAG" + s, "C:\\z" + s + ".exe") &&
                  menuHas("A&ccessories/Old|OLD0", "OLD0", "old.exe");
         }},
        {"vxcl INCLUDE",
         {tpl},
         "#TEMPLATE(App)\r\n",
         [](int i) {
           return Args{LM_VXCL, "INCLUDE", "C:\\T\\app.tpl", "inc" + std::to_string(i) + ".tpw"};
         },
         [tpl](int i) {
           return readFile(tpl).find("#INCLUDE('inc" + std::to_string(i) + ".tpw')\r\n") != std::string::npos;
         }},
        // Both tools' ENV on one variable: the registry value and the environment file.
        {"vxcl ENV / zevrin ENV",
         {win::registryFile(), vxcl::environmentFile()},
         "",
         [](int i) {
           return Args{i % 2 ? LM_ZEVRIN : LM_VXCL, "ENV", "LMVAR", "C:\\E" + std::to_string(i)};
         },
         envHas},
        // The version log, each run taking "&Ok" at once.
        {"version log", {dir + "/Version.vxi"}, "", [](int) { return Args{LM_VXCL}; }, logHas, true},
    };
  }

  // Puts the writer's files back as they were before any run.
  void reset(const Writer& w) {
    for (const auto& f : w.files) std::filesystem::remove(f);
    if (!w.start.empty()) writeFile(w.files.front(), w.start);
  }
  // The file's bytes; an appending writer's times masked ("<missing>" for no file).
  static std::string contents(const Writer& w, const std::string& file) {
    if (!std::filesystem::exists(file)) return "<missing>";
    std::string text = readFile(file);
    if (!w.appends) return text;
    // " ! mm/dd/yy hhmm --" follows the version's 41 characters.
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = std::min(text.find('\n', at), text.size());
      std::string line = text.substr(at, end - at);
      if (line.size() > 41) line.replace(41, std::min<std::size_t>(18, line.size() - 41), 18, '#');
      out += line + "\n";
      at = end + 1;
    }
    return out;
  }
  static std::string state(const Writer& w) {
    std::string out;
    for (const auto& f : w.files) out += f + ":\n" + contents(w, f) + "\n";
    return out;
  }

  static pid_t spawn(Args args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
  }
  static int wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
  // Whether the process has the file open.
  static bool holdsOpen(pid_t pid, const std::string& file) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
      if (std::filesystem::read_symlink(fd.path(), ec) == file) return true;
    return false;
  }
  // Polls until the condition holds (a minute at most).
  static bool until(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The temporary files a writer of the file left beside it.
  static std::vector<std::string> temporariesOf(const std::string& file) {
    const std::filesystem::path p(file);
    const std::string prefix = "." + p.filename().string() + ".";
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(p.parent_path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp") out.push_back(name);
    }
    return out;
  }
};

TEST_F(WritersTest, RunsAtOnceOnOneFileLoseNothing) {
  for (const Writer& w : writers()) {
    for (int processes : {2, 4, 8}) {
      reset(w);
      std::vector<pid_t> pids;
      for (int i = 0; i < processes; ++i) pids.push_back(spawn(w.command(i)));
      for (pid_t p : pids) EXPECT_EQ(wait(p), 0) << w.name << " at " << processes;
      std::string lost;
      for (int i = 0; i < processes; ++i)
        if (!w.has(i)) lost += " " + std::to_string(i);
      EXPECT_EQ(lost, "") << w.name << " at " << processes << " processes lost these runs' items; the file:\n"
                          << state(w);
    }
  }
}

// A run killed at any point leaves each file as it was or as a whole run
// leaves it, and running the command again completes it.
TEST_F(WritersTest, AKilledRunLeavesTheOldFileOrTheNew) {
  std::mt19937 random(20261214);
  for (const Writer& w : writers()) {
    auto files = [&] {
      std::vector<std::string> out;
      for (const auto& f : w.files) out.push_back(contents(w, f));
      return out;
    };
    reset(w);
    const auto old = files();
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(wait(spawn(w.command(0))), 0) << w.name;
    const auto whole = std::chrono::steady_clock::now() - began;
    const auto fresh = files();
    for (int trial = 0; trial < 4; ++trial) {
      reset(w);
      pid_t pid = spawn(w.command(0));
      std::this_thread::sleep_for(whole * std::uniform_real_distribution<>(0.3, 1.0)(random));
      ::kill(pid, SIGKILL);
      wait(pid);
      const auto after = files();
      for (std::size_t f = 0; f < w.files.size(); ++f)
        EXPECT_TRUE(after[f] == old[f] || after[f] == fresh[f]) << w.name << ", trial " << trial << ":\n" << after[f];
      // A line added already is not added twice by the run again.
      if (w.appends && after != old) continue;
      EXPECT_EQ(wait(spawn(w.command(0))), 0) << w.name;
      EXPECT_EQ(files(), fresh) << w.name << ", trial " << trial;
    }
  }
}

// A run that does not get the file while another holds it fails, says why
// and leaves the file as it was.
TEST_F(WritersTest, ARunThatCannotGetTheFileFailsAndLeavesItAsItWas) {
  const std::string before = "[Common]\r\n*.clw=.\r\n";
  writeFile(ide.redFile, before);
  {
    win::LockedFile held(ide.redFile);
    ASSERT_EQ(held.error(), 0);
    EXPECT_EQ(vxcl({"RED", "Common", "*.clw", "C:\\B"}), 1);
  }
  ASSERT_EQ(captions(), (std::vector<std::string>{"Redirecton Command Error"}));
  EXPECT_NE(boxes->calls()[0].text.find(rt::errorText(rt::err::IsLocked)), std::string::npos) << boxes->calls()[0].text;
  EXPECT_EQ(readFile(ide.redFile), before);
  EXPECT_EQ(vxcl({"RED", "Common", "*.clw", "C:\\B"}), 0);
  EXPECT_EQ(readFile(ide.redFile), "[Common]\r\n*.clw=.;C:\\B\r\n");
}

// USERMENU renumbers the whole list: killed half-way, entry by entry, it
// overwrote entries it never wrote back, and a second run could not find them.
TEST_F(WritersTest, UserMenuKilledWhileItRenumbersLosesNoEntry) {
  std::string start = "[User Menus]\r\n";
  for (int n = 1; n <= 40; ++n)
    start += std::to_string(n) + "=Tools/Old" + std::to_string(100 - n) + "|OLD" + std::to_string(n) + "\r\n";
  start += "[User Applications]\r\nOLD1=old.exe\r\n";
  const Args command{LM_VXCL, "USERMENU", "New", "Tools-New", "new.exe"};
  writeFile(ide.iniFile, start);
  const auto began = std::chrono::steady_clock::now();
  ASSERT_EQ(wait(spawn(command)), 0);
  const auto whole = std::chrono::steady_clock::now() - began;
  const std::string fresh = readFile(ide.iniFile);
  std::mt19937 random(41);
  for (int trial = 0; trial < 16; ++trial) {
    writeFile(ide.iniFile, start);
    pid_t pid = spawn(command);
    std::this_thread::sleep_for(whole * std::uniform_real_distribution<>(0.2, 1.0)(random));
    ::kill(pid, SIGKILL);
    wait(pid);
    const std::string after = readFile(ide.iniFile);
    EXPECT_TRUE(after == start || after == fresh) << "trial " << trial << ":\n" << after;
    EXPECT_EQ(wait(spawn(command)), 0);
    EXPECT_EQ(readFile(ide.iniFile), fresh) << "trial " << trial;
  }
}

// Runs at once take turns at Zevrin's log: one that finds another writing
// there waits for it. The log is held until a run is at it, so that at least
// one run meets it held; all eight then write at once.
TEST_F(WritersTest, EightZevrinRunsAtOnceLoseNoLogLine) {
  const std::string log = win::logFolder() + "/Zevrin.log";
  writeFile(log, "");
  int held = ::open(log.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::vector<pid_t> pids;
  for (int i = 0; i < 8; ++i) pids.push_back(spawn({LM_ZEVRIN, "COMMENT", "run" + std::to_string(i)}));
  // Let go as soon as any run is at the log (or, as before the mend, has ended).
  std::vector<int> status(pids.size(), -1);
  EXPECT_TRUE(until([&] {
    for (std::size_t i = 0; i < pids.size(); ++i) {
      int ended = 0;
      if (holdsOpen(pids[i], log)) return true;
      if (::waitpid(pids[i], &ended, WNOHANG) == pids[i]) return status[i] = ended, true;
    }
    return false;
  }));
  ::close(held);
  for (std::size_t i = 0; i < pids.size(); ++i) EXPECT_EQ(status[i] == -1 ? wait(pids[i]) : status[i], 0) << "run " << i;
  const std::string lines = readFile(log);
  for (int i = 0; i < 8; ++i) {
    const std::string mine = " COMMENT run" + std::to_string(i) + " ";
    const std::size_t at = lines.find(mine);
    EXPECT_TRUE(at != std::string::npos && lines.find(mine, at + 1) == std::string::npos) << mine << "in\n" << lines;
  }
}

// Each writer killed after it made its temporary file leaves that file (and
// its mark); the next run removes every one of them, by their marks.
TEST_F(WritersTest, TemporariesOfKilledWritersAreRemovedByTheNextRun) {
  // A RED file padded to some hundred kilobytes, so that writing it takes a while.
  std::string start = "[Common]\r\n*.tpl=.\r\n";
  for (int n = 0; n < 8000; ++n) start += "; padding line " + std::to_string(n) + std::string(80, '.') + "\r\n";
  writeFile(ide.redFile, start);
  int left = 0;
  for (int trial = 0; trial < 20; ++trial) {
    const pid_t pid = spawn({LM_ZEVRIN, "RED", "Common", "*.tpl", "C:\\K" + std::to_string(trial), "60"});
    // The run's own temporary is the one it has open (its name tells nobody).
    const std::string folder = std::filesystem::path(ide.redFile).parent_path().string();
    std::string mine;
    int status = 0;
    bool ended = false;
    ASSERT_TRUE(until([&] {
      for (const std::string& t : temporariesOf(ide.redFile))
        if (holdsOpen(pid, folder + "/" + t)) {
          mine = t;
          return true;
        }
      return ended = ::waitpid(pid, &status, WNOHANG) != 0;
    }));
    if (!ended) {
      ::kill(pid, SIGKILL);
      wait(pid);
    }
    // Each run removes those the kills before it left.
    for (const std::string& t : temporariesOf(ide.redFile)) left += !mine.empty() && t == mine;
    EXPECT_LE(temporariesOf(ide.redFile).size(), 1u) << "trial " << trial;
  }
  RecordProperty("kills_that_left_a_temporary", left);
  ASSERT_GT(left, 0) << "no kill came while a run was writing its temporary";
  ASSERT_EQ(wait(spawn({LM_ZEVRIN, "RED", "Common", "*.tpl", "C:\\Last", "60"})), 0);
  EXPECT_EQ(temporariesOf(ide.redFile), std::vector<std::string>{});
  EXPECT_TRUE(vxcl::listHoldsItem(rt::GETINI("Common", "*.tpl", "", ide.redFile), "C:\\Last"));
}

}  // namespace
