#pragma once
// The string manager's libraries loaded as the host loads them, a driver that
// plays the user, and the data files named inside the test's folder.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/rt/driver.h"
#include "platform/rt/program.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "support/temp_folder.h"
#include "translation/library.h"

class FormsProgram : public TempFolderTest {
 protected:
  // Runs main as the program's first thread.
  void run(const std::function<void()>& main) {
    char arg0[] = "lmsm";
    char* argv[] = {arg0};
    rt::runProgram(1, argv, lm::lmsmbLibraries(), [&] {
      lm::G_PROGRAMPATH = dir;
      lm::G_INSERTMESSAGE = "Adding a Record";
      lm::G_CHANGEMESSAGE = "Changing a Record";
      main();
      return 0;
    });
  }
  // Runs a procedure on its own thread, the request in its GLOBALREQUEST; gives the thread.
  long start(const char* name, long request, std::function<void()> proc) {
    return d.start(name, [this, request, proc] {
      lm::GLOBALREQUEST = static_cast<rt::BYTE>(request);
      proc();
      response = lm::GLOBALRESPONSE;
    });
  }
  // The message boxes shown so far, as "caption: text".
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (auto& c : d.dialogs().calls())
      if (c.kind == rt::DialogKind::Message) out.push_back(c.caption.value_or("") + ": " + c.text);
    return out;
  }
  // The kinds of the boxes and dialogs shown so far, in order.
  std::vector<rt::DialogKind> calls() {
    std::vector<rt::DialogKind> out;
    for (auto& c : d.dialogs().calls()) out.push_back(c.kind);
    return out;
  }
  // A file dialog's answer.
  static rt::DialogAnswer chosen(const std::string& file) {
    rt::DialogAnswer a;
    a.result = 1;
    a.file = file;
    return a;
  }

  rt::TestDriver d;
  long response = 0;
};
