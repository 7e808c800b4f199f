#include "platform/rt/trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/rt/path.h"

namespace rt {
namespace {
std::mutex gMu;
std::function<void(std::string_view)> gSink;
std::vector<unsigned> gBeeps;
}  // namespace

void debugOutput(std::string_view line) {
  std::lock_guard lock(gMu);
  if (gSink) {
    gSink(line);
    return;
  }
  const char* file = std::getenv("LM_TRACE_FILE");
  if (!file || !*file) return;
  if (std::FILE* f = std::fopen(diskPath(file).c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

void setTraceSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(gMu);
  gSink = std::move(sink);
}

void BEEP(unsigned sound) {
  std::lock_guard lock(gMu);
  gBeeps.push_back(sound);
}

std::vector<unsigned> beeps() {
  std::lock_guard lock(gMu);
  return gBeeps;
}

void clearBeeps() {
  std::lock_guard lock(gMu);
  gBeeps.clear();
}

}  // namespace rt
