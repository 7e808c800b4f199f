#include "platform/win/userfolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace win {
namespace {

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

// $LM_HOME, else $XDG_.../lingmark, made on first use.
std::string lingmarkFolder(const char* xdgVariable, const char* underHome) {
  std::string home = envOr("HOME", "/tmp");
  std::string dir = envOr("LM_HOME", envOr(xdgVariable, home + underHome) + "/lingmark");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace

std::string userFolder() { return lingmarkFolder("XDG_CONFIG_HOME", "/.config"); }

std::string logFolder() { return lingmarkFolder("XDG_STATE_HOME", "/.local/state"); }

}  // namespace win
