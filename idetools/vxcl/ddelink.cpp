/*
 * Implements the DDE link to the IDE and two helpers built on it. INIT fixes the service and the
 * program, and CONNECT opens a conversation, running the program once and then retrying until the
 * wait runs out or interrupted() is set. EXECUTE and REGISTERTEMPLATECHAIN send bracketed commands
 * over CHANNEL, and CLOSE ends it. ideRunning uses a short-lived link only to see whether anyone
 * answers. waitForClose repeats that test between prompts to the user.
 */
#include "idetools/vxcl/ddelink.h"

#include <chrono>
#include <thread>

#include "idetools/vxcl/vxcl.h"
#include "platform/rt/dde.h"
#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/run.h"
#include "platform/rt/string.h"
#include "platform/rt/window.h"

namespace vxcl {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(250);

}  // namespace

std::atomic<int>& DDELINKCT::interrupted() {
  // A single counter for the whole process, atomic so it can be set while CONNECT is polling.
  static std::atomic<int> signal{0};
  return signal;
}

long& DDELINKCT::startWaitMs() {
  // 30000 ms by default, returned by reference so tests can shorten it.
  static long ms = 30000;
  return ms;
}

void DDELINKCT::INIT(std::string_view program) {
  // Closes any open conversation before the service and program change.
  CLOSE();
  DDE.APP = "ClarionWin";
  DDE.EXE = std::string(program);
  DDE.TIMEOUT = 100;
}

// Each entry name is overwritten by its next write, so the log holds only the latest value per
// step.
void DDELINKCT::log(const char* entry, const std::string& value) { rt::PUTINI("Connect", entry, value, LOGFILE); }

long DDELINKCT::OPEN() {
  // Closing first means no earlier conversation stays open when a new one is made.
  CLOSE();
  CHANNEL = rt::DDECLIENT(DDE.APP);
  return rt::ERRORCODE();
}

long DDELINKCT::STARTPROGRAM() {
  long code = 0;
  // With no EXE, nothing is run and code stays 0, but OPEN is still tried.
  if (!rt::CLIP(DDE.EXE).empty()) {
    rt::RUN(rt::CLIP(DDE.EXE));
    code = rt::ERRORCODE();
    if (code) {
      DDEERRORCODE = code;
      DDEERROR = rt::ERROR();
    }
  }
  OPEN();
  return code;
}

bool DDELINKCT::CONNECT() {
  log("App", DDE.EXE);
  // A SAVTIMEOUT of 0 means 100.
  rt::SYSTEM.set(rt::PROP_DDETimeOut, SAVTIMEOUT ? SAVTIMEOUT : 100L);
  log("Before Open Channel", DDE.EXE);
  const auto start = std::chrono::steady_clock::now();
  bool started = false;
  // The program is started only on the first failed open; it stops at once if the start fails or
  // the channel opens. After that, the loop retries every 250 ms. The time is measured from before
  // the first open, so the start counts against it.
  for (;;) {
    OPEN();
    if (CHANNEL) break;
    if (!started) {
      log("Before Run", DDE.EXE);
      long code = STARTPROGRAM();
      log("Run Error", std::to_string(code));
      started = true;
      // A program that could not be started will not answer later.
      if (code || CHANNEL) break;
      continue;
    }
    if (interrupted() || std::chrono::steady_clock::now() - start > std::chrono::milliseconds(startWaitMs())) break;
    std::this_thread::sleep_for(kRetryPause);
  }
  // Overwrites the "Run Error" entry with the channel number.
  if (CHANNEL) log("Run Error", std::to_string(CHANNEL));
  return CHANNEL != 0;
}

long DDELINKCT::EXECUTE(std::string_view command) {
  // Without a channel nothing is sent, and DdeBadChannel is returned.
  if (!CHANNEL) return rt::err::DdeBadChannel;
  return rt::DDEEXECUTE(CHANNEL, "[" + rt::CLIP(command) + "]");
}

long DDELINKCT::REGISTERTEMPLATECHAIN(std::string_view files, long n) {
  return EXECUTE("RegisterTemplateChain(" + rt::CLIP(files) + "," + std::to_string(n) + ")");
}

void DDELINKCT::CLOSE() {
  if (CHANNEL) rt::DDECLOSE(CHANNEL);
  CHANNEL = 0;
}

bool ideRunning(const std::string& exeName) {
  // Never calls STARTPROGRAM, so a closed IDE stays closed.
  DDELINKCT link;
  link.INIT(exeName);
  link.OPEN();
  bool open = link.CHANNEL != 0;
  link.CLOSE();
  return open;
}

bool waitForClose(const std::string& exeName, const std::string& caption) {
  // Any answer but OK stops at once. After the fourth OK with the IDE still answering, a final box
  // is shown.
  for (int i = 0; i < 4; ++i) {
    long answer = rt::MESSAGE(T("Clarion must be closed!") + "||" +
                                  T("Press OK when Clarion is closed, Cancel to cancel this operation."),
                              caption, rt::ICON_Exclamation, rt::BUTTON_OK | rt::BUTTON_CANCEL);
    if (answer != rt::BUTTON_OK) return false;
    if (!ideRunning(exeName)) return true;
  }
  rt::MESSAGE(T("Because clarion is open, this operation could not be completed."), caption, rt::ICON_Exclamation,
              rt::BUTTON_OK);
  return false;
}

}  // namespace vxcl
