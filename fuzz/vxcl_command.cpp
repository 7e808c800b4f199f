// VXCL's command line and the start-up file its ENV command edits: the first
// line of the input is a command line, the rest is C:\AutoExec.Bat. A token
// never keeps a quote, and adding a value to a variable twice adds it once.

#include <cstdlib>
#include <string>

#include "fuzz/support.h"
#include "idetools/vxcl/envvar.h"
#include "idetools/vxcl/vxcl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(fuzz::text(data, size));
  const std::size_t nl = input.find('\n');
  const std::string line = input.substr(0, nl);
  for (const std::string& token : vxcl::tokenize(line))
    fuzz::check(token.find('"') == std::string::npos, "a token kept a quote");

  ::setenv("LM_DRIVE_C", ".", 1);
  ::setenv("LM_WIN9X", "1", 1);
  fuzz::writeFile("AutoExec.Bat", nl == std::string::npos ? std::string() : input.substr(nl + 1));
  std::string error;
  if (vxcl::appendToEnvironment("PATH", "C:\\VX", error) != vxcl::EnvResult::Failed)
    fuzz::check(vxcl::appendToEnvironment("path", "c:\\vx", error) == vxcl::EnvResult::AlreadyThere,
                "a value added once is not found again");
  return 0;
}
