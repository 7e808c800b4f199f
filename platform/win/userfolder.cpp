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

}  // namespace

std::string userFolder() {
  std::string home = envOr("HOME", "/tmp");
  std::string dir = envOr("LM_HOME", envOr("XDG_CONFIG_HOME", home + "/.config") + "/lingmark");
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace win
