/*
 * Routes debug lines to an installed sink or, failing that, appends each one to the file named by
 * LM_TRACE_FILE, opening and closing the file for every line. One mutex serialises lines, sink
 * changes and the list of recorded beeps. Breaks are counted atomically and raise SIGTRAP only
 * when the process status shows a tracer.
 */
#include "platform/rt/trace.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "platform/rt/path.h"

namespace rt {
namespace {
std::mutex gMu;
std::function<void(std::string_view)> gSink;
std::vector<unsigned> gBeeps;
std::atomic<long> gBreaks{0};

bool debuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  return false;
}
}  // namespace

void debugBreak() {
  ++gBreaks;
  if (debuggerAttached()) std::raise(SIGTRAP);
}

long debugBreaks() { return gBreaks.load(); }

void debugOutput(std::string_view line) {
  std::lock_guard lock(gMu);
  if (gSink) {
    gSink(line);
    return;
  }
  const char* file = std::getenv("LM_TRACE_FILE");
  // An unset or empty variable discards the line.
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
