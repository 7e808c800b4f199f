/*
 * Starts programs and opens documents for the Windows-style calls. Names are resolved through PATH
 * by onPath and findProgram. spawnProgram sends ".exe" files through the LM_EXE_LAUNCHER command,
 * and spawnResolved runs the final argument vector with posix_spawn, in an environment without
 * LM_DICT_OWNER. ShellExecuteA picks the route: URLs and non-program files go to xdg-open, and
 * programs go through spawnProgram without waiting.
 */
#include "platform/win/shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace win {
namespace {

// The "mailto:" test is a prefix test, while "://" may appear anywhere.
bool isUrl(const std::string& s) { return s.find("://") != std::string::npos || s.rfind("mailto:", 0) == 0; }

bool endsWithExe(const std::string& s) {
  // The suffix is lowered before comparing, so "TOOL.EXE" also counts as a Windows program.
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == ".exe";
}

bool isExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool isFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name as a file on PATH, whatever its mode (a Windows program need not be executable here).
std::string onPath(const std::string& name, bool needExec) {
  // A name containing a slash is checked where it stands and is never searched for in PATH.
  if (name.find('/') != std::string::npos) return (needExec ? isExecutableFile(name) : isFile(name)) ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // The test is <= so that the entry after the last colon is also tried; "a::b" tries a, then the
  // current directory, then b.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    if (needExec ? isExecutableFile(candidate) : isFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

// The process's environment less the settings it keeps to itself: the
// dictionary's owner password is the suite's own secret, and a program it
// starts (a person's tool, a document's viewer) has no use for it.
std::vector<char*> environmentForChild() {
  // The "=" in the prefix keeps a longer name such as LM_DICT_OWNERX from being dropped.
  static const std::string_view kKept[] = {"LM_DICT_OWNER="};
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view item(*e);
    if (std::none_of(std::begin(kKept), std::end(kKept), [&](std::string_view k) { return item.starts_with(k); }))
      env.push_back(*e);
  }
  env.push_back(nullptr);
  return env;
}

SpawnResult spawnResolved(std::vector<std::string> args, const char* directory, bool wait) {
  SpawnResult r;
  std::vector<char*> argv;
  // These pointers point into args, which this function owns until posix_spawn has copied them.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> env = environmentForChild();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (directory && *directory) posix_spawn_file_actions_addchdir_np(&actions, directory);
  pid_t pid;
  // posix_spawn does no PATH search, so argv[0] must already be a resolved path.
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // EACCES maps to access denied, and every other spawn failure is reported as file not found.
    r.error = rc == EACCES ? static_cast<int>(SE_ERR_ACCESSDENIED) : static_cast<int>(SE_ERR_FNF);
    return r;
  }
  r.pid = pid;
  if (wait) {
    int status = 0;
    // The wait is retried when a signal interrupts it, so the exit status is not lost.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 reports 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    // Reaped when it ends, without holding the caller up.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  }
  return r;
}

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      // Inside quotes, a doubled quote gives one literal quote: "a""b" yields a"b.
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        cur += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
      // A quote sets any, so a bare "" still produces an empty argument.
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

std::string findProgram(const std::string& name) {
  if (name.empty()) return {};
  // A ".exe" name only has to be a regular file, because the launcher runs it; other names must be
  // executable.
  return onPath(name, !endsWithExe(name));
}

SpawnResult spawnProgram(const std::vector<std::string>& argv, const char* directory, bool wait) {
  SpawnResult r;
  // The error is set before the early returns, so each of them reports SE_ERR_FNF.
  r.error = static_cast<int>(SE_ERR_FNF);
  if (argv.empty()) return r;
  std::string program = findProgram(argv[0]);
  if (program.empty()) return r;
  std::vector<std::string> args;
  if (endsWithExe(program)) {
    const char* launcher = std::getenv("LM_EXE_LAUNCHER");
    if (!launcher || !*launcher) return r;
    args = splitCommandLine(launcher);
    // The launcher's first word is resolved through PATH. The final vector is the launcher's
    // words, then the program, then the remaining arguments.
    if (args.empty() || (args[0] = findProgram(args[0])).empty()) return r;
  }
  args.push_back(program);
  args.insert(args.end(), argv.begin() + 1, argv.end());
  return spawnResolved(std::move(args), directory, wait);
}

HINSTANCE ShellExecuteA(std::intptr_t, const char* operation, const char* file, const char* parameters,
                        const char* directory, int) {
  std::string op = operation ? operation : "open";
  // Only "open" or an empty operation is accepted.
  if (!file || !*file || (op != "open" && !op.empty())) return SE_ERR_NOASSOC;
  std::string target = file;
  if (isUrl(target))
    return spawnResolved({onPath("xdg-open", true), target}, directory, false).error ? SE_ERR_NOASSOC : 42;
  std::string program = findProgram(target);
  // The original name goes in as argv[0], because spawnProgram resolves it again.
  if (!program.empty() && (endsWithExe(program) || isExecutableFile(program))) {
    std::vector<std::string> args{target};
    for (auto& a : splitCommandLine(parameters ? parameters : "")) args.push_back(a);
    SpawnResult r = spawnProgram(args, directory, false);
    return r.error ? r.error : 42;
  }
  struct stat st;
  // A path that exists but is not a program is handed to xdg-open, and a missing path gives
  // SE_ERR_FNF.
  if (::stat(target.c_str(), &st) != 0) return SE_ERR_FNF;
  std::string opener = onPath("xdg-open", true);
  if (opener.empty()) return SE_ERR_NOASSOC;
  return spawnResolved({opener, target}, directory, false).error ? SE_ERR_NOASSOC : 42;
}

}  // namespace win
