#pragma once
// The stand-in IDE for tests of the IDE tools (standin_ide.cpp): start it,
// let a tool start it through PATH, see what reached it, stop it; and lay out
// an installed IDE's folders and WIN.INI entries on drive C:.
//
//   StandInIde ide;                        // service "ClarionWin"
//   ASSERT_TRUE(ide.start());              // answers once this returns true
//   ... run the tool ...
//   EXPECT_EQ(ide.executed(), (std::vector<std::string>{"[RegisterTemplateChain(\"a.tpl\",0)]"}));
//   ide.stop();                            // also stops one a tool started
//
//   StandInIde::linkAs(dir + "/bin", "C60EE");   // a tool's RUN("C60EE") starts the stand-in
//   setEnv("PATH", dir + "/bin:" + oldPath);
//
// The stand-in's files are in the per-user folder (LM_HOME, which the test
// fixture points into the test's folder), so each test sees only its own.
// Needs LM_STANDIN_IDE, the program's path (tests/CMakeLists.txt defines it).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/ini.h"
#include "platform/rt/path.h"
#include "platform/win/dde.h"
#include "platform/win/userfolder.h"
#include "support/wait_until.h"

extern char** environ;

class StandInIde {
 public:
  explicit StandInIde(std::string service = "ClarionWin") : service_(std::move(service)) {}
  // Only the stand-ins this process started: by now a fixture may have put
  // LM_HOME back, and the pid file there is not the test's (call stop() first).
  ~StandInIde() { terminate(children()); }

  static std::string program() { return LM_STANDIN_IDE; }

  // Starts the stand-in with these arguments; true once its service answers.
  bool start(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {program(), "--service", service_});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    return waitUntilAnswering(kWaitLimit);
  }

  // True when the service answers (a probe conversation, recorded as CONNECT).
  bool answering() const {
    win::DdeClient c;
    return c.connect(service_, "", 1000) == win::DdeResult::Ok;
  }
  bool waitUntilAnswering(std::chrono::milliseconds limit) const {
    auto until = std::chrono::steady_clock::now() + limit;
    while (!answering()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Stops the stand-in the pid file names, whoever started it, and any
  // stand-in this process started that has not written its pid file yet (a
  // tool starts the IDE and goes on), and waits for them to end.
  void stop() {
    std::vector<pid_t> pids = children();
    std::ifstream in(win::userFolder() + "/standin-ide.pid");
    long pid = 0;
    if (in >> pid && pid > 0) pids.push_back(static_cast<pid_t>(pid));
    in.close();
    std::filesystem::remove(win::userFolder() + "/standin-ide.pid");
    terminate(pids);
  }

  // Every line the stand-in recorded (START, CONNECT, EXECUTE), in order.
  static std::vector<std::string> log() {
    std::vector<std::string> lines;
    std::ifstream in(win::userFolder() + "/standin-ide.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The commands it received, in order.
  static std::vector<std::string> executed() {
    std::vector<std::string> out;
    for (const auto& l : log())
      if (l.rfind("EXECUTE ", 0) == 0) out.push_back(l.substr(8));
    return out;
  }
  // How many times it was started.
  static int starts() {
    int n = 0;
    for (const auto& l : log()) n += l.rfind("START", 0) == 0;
    return n;
  }

  // Makes the stand-in reachable as `name` in folder (put folder on PATH).
  static void linkAs(const std::string& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder + "/" + name);
    std::filesystem::create_symlink(program(), folder + "/" + name);
  }

 private:
  static void terminate(const std::vector<pid_t>& pids) {
    for (pid_t p : pids) ::kill(p, SIGTERM);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (pid_t p : pids) {
      while (std::chrono::steady_clock::now() < until) {
        ::waitpid(p, nullptr, WNOHANG);
        if (::kill(p, 0) != 0 && errno == ESRCH) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  // The stand-ins that are children of this process (read from /proc).
  static std::vector<pid_t> children() {
    std::vector<pid_t> out;
    std::error_code ec;
    const auto self = std::filesystem::canonical(program(), ec);
    for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(e.path() / "stat");
      std::string line;
      std::getline(stat, line);
      // "pid (comm) state ppid ...": the parent follows the state after the last ")".
      std::size_t close = line.rfind(')');
      long parent = 0;
      char state = 0;
      if (close == std::string::npos || !(std::istringstream(line.substr(close + 1)) >> state >> parent)) continue;
      if (parent != ::getpid()) continue;
      std::error_code exeError;
      if (std::filesystem::read_symlink(e.path() / "exe", exeError) == self && !exeError)
        out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
  }

  std::string service_;
};

// An installed IDE: WIN.INI [section] names its root (a system path such as
// "C:\Clarion6", drive C: mapped by LM_DRIVE_C) and executable; ROOT\BIN holds
// the INI file EXE.ini and the redirection file RED (each made when missing).
struct IdeInstall {
  std::string iniFile;  // disk paths
  std::string redFile;
};
inline IdeInstall installIde(const std::string& section, const std::string& root, const std::string& exeName,
                             const std::string& redName, const std::string& rootEntry = "Root") {
  rt::PUTINI(section, rootEntry, root);
  rt::PUTINI(section, "ExeName", exeName);
  IdeInstall ide{rt::diskPath(root + "\\BIN\\" + exeName + ".ini"), rt::diskPath(root + "\\BIN\\" + redName)};
  std::filesystem::create_directories(std::filesystem::path(ide.iniFile).parent_path());
  for (const auto& f : {ide.iniFile, ide.redFile})
    if (!std::filesystem::exists(f)) std::ofstream(f, std::ios::binary) << "";
  return ide;
}
