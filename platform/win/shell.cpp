#include "platform/win/shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace win {
namespace {

bool isUrl(const std::string& s) { return s.find("://") != std::string::npos || s.rfind("mailto:", 0) == 0; }

bool spawn(std::vector<std::string> args, const char* directory) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (directory && *directory) posix_spawn_file_actions_addchdir_np(&actions, directory);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // Reaped when it ends, without holding the caller up.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace

HINSTANCE ShellExecuteA(std::intptr_t, const char* operation, const char* file, const char* parameters,
                        const char* directory, int) {
  std::string op = operation ? operation : "open";
  if (!file || !*file || (op != "open" && !op.empty())) return SE_ERR_NOASSOC;
  std::string target = file;
  if (isUrl(target)) return spawn({"xdg-open", target}, directory) ? 42 : SE_ERR_NOASSOC;
  struct stat st;
  if (::stat(target.c_str(), &st) != 0) return SE_ERR_FNF;
  if (S_ISREG(st.st_mode) && ::access(target.c_str(), X_OK) == 0) {
    std::vector<std::string> args{target};
    std::istringstream words(parameters ? parameters : "");
    for (std::string w; words >> w;) args.push_back(w);
    return spawn(args, directory) ? 42 : SE_ERR_NOASSOC;
  }
  return spawn({"xdg-open", target}, directory) ? 42 : SE_ERR_NOASSOC;
}

}  // namespace win
