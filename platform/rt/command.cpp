/*
 * Keeps the program name and argument line in mutex-guarded globals and answers COMMAND queries
 * from a copy taken under the lock. setCommandLine must run first or COMMAND sees blanks; the
 * string overload replaces only the line and leaves the program name. Each query splits the line
 * afresh and matches flags case-insensitively.
 */
#include "platform/rt/command.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/rt/string.h"
#include "platform/win/shell.h"

namespace rt {
namespace {

std::mutex gMu;
std::string gProgram;
std::string gLine;

// Split at blanks; a double-quoted run keeps its blanks.
std::vector<std::string> params(std::string_view line) { return win::splitCommandLine(std::string(line)); }

bool sameNoCase(std::string_view a, std::string_view b) { return UPPER(a) == UPPER(b); }

}  // namespace

void setCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i > 1) line += ' ';
    // An empty argument stays one (as ""), so the ones after it keep their numbers.
    line += a.empty() || a.find(' ') != std::string::npos ? "\"" + a + "\"" : a;
  }
  std::lock_guard lock(gMu);
  gProgram = argc > 0 ? argv[0] : "";
  gLine = line;
}

void setCommandLine(std::string_view line) {
  std::lock_guard lock(gMu);
  gLine = std::string(line);
}

std::string COMMAND(std::string_view what) {
  std::string line, program;
  {
    std::lock_guard lock(gMu);
    line = gLine;
    program = gProgram;
  }
  std::string w = CLIP(LEFT(what));
  if (w.empty()) return line;
  if (NUMERIC(w)) {
    long n = static_cast<long>(toNumber(w));
    if (n == 0) return program;
    auto ps = params(line);
    // Parameters count from 1: on the line a "b c", 2 gives b c, while 3 or -1 gives blank.
    return n > 0 && static_cast<std::size_t>(n) <= ps.size() ? ps[static_cast<std::size_t>(n - 1)] : std::string();
  }
  std::string flag = w[0] == '/' ? w.substr(1) : w;
  for (const auto& p : params(line)) {
    std::string_view body = p;
    // One leading slash or dash is dropped, so /x, -x and x all match the flag x.
    if (!body.empty() && (body[0] == '/' || body[0] == '-')) body.remove_prefix(1);
    std::size_t eq = body.find('=');
    if (eq == std::string_view::npos) {
      // A bare flag returns the query's spelling, not the line's.
      if (sameNoCase(body, flag)) return flag;
    } else if (sameNoCase(body.substr(0, eq), flag)) {
      return std::string(body.substr(eq + 1));
    }
  }
  return {};
}

std::string programFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return std::filesystem::current_path(ec).string();
  return self.parent_path().string();
}

}  // namespace rt
