// A stand-in for the 4GL IDE in tests: it answers the IDE's DDE service and
// records what reaches it, so that a test can see what a tool sent.
//
//   standin_ide [--service NAME] [--delay MS] [--linger SECONDS] [--refuse] [anything else]
//
// It writes its process id to <per-user folder>/standin-ide.pid and appends
// one line per event to <per-user folder>/standin-ide.log ($LM_HOME in tests):
//   START <its arguments>     when it starts (before the delay)
//   CONNECT <topic>           a conversation opened
//   EXECUTE <command>         a command received (answered NACK with --refuse)
// The service (default "ClarionWin") answers after --delay milliseconds. It
// ends on SIGTERM or SIGINT, or after --linger seconds (default 60), so that
// nothing outlives a test that forgot it.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/dde.h"
#include "platform/win/userfolder.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

std::mutex logMu;
void record(const std::string& line) {
  std::lock_guard lock(logMu);
  std::ofstream(win::userFolder() + "/standin-ide.log", std::ios::app) << line << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string service = "ClarionWin", args;
  long delayMs = 0, lingerSeconds = 60;
  bool refuse = false;
  for (int i = 1; i < argc; ++i) args += std::string(i > 1 ? " " : "") + argv[i];
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--service" && i + 1 < argc) {
      service = argv[++i];
    } else if (a == "--delay" && i + 1 < argc) {
      delayMs = std::atol(argv[++i]);
    } else if (a == "--linger" && i + 1 < argc) {
      lingerSeconds = std::atol(argv[++i]);
    } else if (a == "--refuse") {
      refuse = true;
    }
  }
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  std::ofstream(win::userFolder() + "/standin-ide.pid") << ::getpid() << "\n";
  record("START " + args);
  std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
  win::DdeService dde;
  std::string error;
  bool started = dde.start(
      service,
      [refuse](const std::string& topic, const std::string& command) {
        if (command.empty()) {
          record("CONNECT " + topic);
          return true;
        }
        record("EXECUTE " + command);
        return !refuse;
      },
      &error);
  if (!started) {
    std::fprintf(stderr, "standin_ide: %s\n", error.c_str());
    return 1;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(lingerSeconds);
  while (!stopRequested && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  dde.stop();
  return 0;
}
