#pragma once
// DDELINKCT: VXCL's DDE link to the running IDE (its service "ClarionWin").
// It tests whether the IDE runs, waits until the user has closed it, and
// sends it commands, starting it by its executable name when nobody answers.
// Each connection attempt leaves its steps in the INI-form log ".\VXDE.LOG",
// section [Connect].
//
//   vxcl::DDELINKCT link;
//   link.INIT(cl.ide.exeName);
//   if (link.CONNECT()) link.REGISTERTEMPLATECHAIN("\"a.tpl\"", 0);   // sends [RegisterTemplateChain("a.tpl",0)]
//   link.CLOSE();

#include <atomic>
#include <string>
#include <string_view>

#include "platform/rt/types.h"

namespace vxcl {

class DDELINKCT {
 public:
  virtual ~DDELINKCT() { CLOSE(); }

  long CHANNEL = 0;      // the conversation, 0 when none is open
  std::string DDEERROR;  // error text of the last failed start of the program
  long DDEERRORCODE = 0;
  long SAVTIMEOUT = 0;  // DDE time-out in hundredths; 0 = 100
  struct {
    std::string APP;  // the service
    std::string EXE;  // the program that offers it
    rt::BYTE MODE = 0;
    std::string TOPIC;
    long TIMEOUT = 0;
  } DDE;
  std::string LOGFILE = ".\\VXDE.LOG";

  // ---- virtual operations, in slot order ----
  virtual bool ISTEST() { return false; }
  virtual long GETERRORCODE() { return DDEERRORCODE; }
  virtual std::string GETERROR() { return DDEERROR; }
  virtual void SETOPTION(long timeout) { SAVTIMEOUT = timeout; }
  // Opens a conversation, starting the program once when nobody answers and
  // trying again about every 250 ms for up to 30 seconds (a monotonic clock).
  virtual bool CONNECT();
  // Closes an open conversation and opens a new one; the runtime's error code.
  virtual long OPEN();
  // Runs EXE (when set) and opens; the run's error code.
  virtual long STARTPROGRAM();

  void INIT(std::string_view program);
  // Sends "[" + command + "]"; the runtime's error code (0 sent and accepted).
  long EXECUTE(std::string_view command);
  long REGISTERTEMPLATECHAIN(std::string_view files, long n);
  void CLOSE();

  // How long CONNECT waits for a program it started (tests shorten it).
  static long& startWaitMs();
  // Set (to the signal's number) by a Ctrl-C or TERM that a command catches
  // while it waits: CONNECT gives up, so that the command can put back what
  // it changed before the program ends.
  static std::atomic<int>& interrupted();

 private:
  void log(const char* entry, const std::string& value);
};

// Whether the IDE answers now; it is never started.
bool ideRunning(const std::string& exeName);
// Asks the user, up to four times, to close the IDE; true once it no longer
// answers, false on Cancel or when it stays open.
bool waitForClose(const std::string& exeName, const std::string& caption);

}  // namespace vxcl
