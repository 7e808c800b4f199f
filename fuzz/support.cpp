// Every target starts in a scratch folder that is current for the whole run
// (with LM_HOME inside it, so nothing reaches the user's folders), with a fixed
// clock and user locale so that a saved input replays the same way.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/rt/clock.h"
#include "platform/rt/date.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "lmfuzzXXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  std::filesystem::current_path(tmpl);
  ::setenv("LM_HOME", (tmpl + "/home").c_str(), 1);
  ::setenv("LM_USER_LCID", "1033", 1);
  ::unsetenv("LM_TRACE_FILE");
  rt::setClock(std::make_shared<rt::ManualClock>(rt::msFromDateTime(rt::DATE(6, 1, 2024), 1)));
  // The folder goes when the run ends normally.
  static const std::string folder = tmpl;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  return 0;
}
