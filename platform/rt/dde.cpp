/*
 * Keeps one process-wide table from channel numbers to shared DDE clients behind one mutex.
 * DDECLIENT connects a new client and files it under the next number, DDEEXECUTE looks a number up
 * and sends a command, and DDECLOSE takes the entry out and closes its client. DDECLIENT and
 * DDEEXECUTE clear the runtime error first, and fail turns a transport result into the error they
 * set.
 */
#include "platform/rt/dde.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/window.h"
#include "platform/win/dde.h"

namespace rt {
namespace {

std::mutex gMu;
std::map<long, std::shared_ptr<win::DdeClient>> gChannels;
long gNext = 0;

int timeoutMs() {
  long t = SYSTEM.getLong(PROP_DDETimeOut);
  // The property is in hundredths of a second, so times 10 gives milliseconds: 250 waits 2500 ms,
  // and 0 or any negative value falls back to 100, which is 1000 ms.
  return static_cast<int>((t > 0 ? t : 100) * 10);
}

long fail(win::DdeResult r) {
  long code = r == win::DdeResult::TimedOut     ? err::DdeTimeOut
              : r == win::DdeResult::Refused    ? err::DdeRefused
              : r == win::DdeResult::BadCommand ? err::DdeBadCommand
                                                : err::DdeNoService;
  setError(code);
  return code;
}

// The client is handed out as a shared copy, so a DDECLOSE on another thread cannot destroy it
// while a command is in flight.
std::shared_ptr<win::DdeClient> channel(long n) {
  std::lock_guard lock(gMu);
  auto it = gChannels.find(n);
  return it == gChannels.end() ? nullptr : it->second;
}

}  // namespace

long DDECLIENT(std::string_view service, std::optional<std::string_view> topic) {
  clearError();
  auto client = std::make_shared<win::DdeClient>();
  // The connect runs before the lock is taken, so a slow service does not hold up calls on other
  // channels.
  win::DdeResult r = client->connect(std::string(service), std::string(topic.value_or("")), timeoutMs());
  if (r != win::DdeResult::Ok) {
    fail(r);
    return 0;
  }
  std::lock_guard lock(gMu);
  // Numbers start at 1 and are never reused, so 0 is free to mean failure.
  gChannels[++gNext] = client;
  return gNext;
}

long DDEEXECUTE(long n, std::string_view command) {
  clearError();
  auto client = channel(n);
  if (!client) {
    setError(err::DdeBadChannel);
    return err::DdeBadChannel;
  }
  win::DdeResult r = client->execute(std::string(command), timeoutMs());
  return r == win::DdeResult::Ok ? 0 : fail(r);
}

void DDECLOSE(long n) {
  std::shared_ptr<win::DdeClient> client;
  {
    std::lock_guard lock(gMu);
    auto it = gChannels.find(n);
    // An unknown or already closed channel is ignored without setting any error.
    if (it == gChannels.end()) return;
    client = it->second;
    gChannels.erase(it);
  }
  client->close();
}

}  // namespace rt
