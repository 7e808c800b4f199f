// The procedures the host runs: one line each in the table at the end, with
// the two small functions it names above it. A batch function does what a
// calling procedure does first (names the files the procedure works on from
// its arguments), runs the procedure and turns GLOBALRESPONSE into the exit
// status; an interactive one runs the procedure as the menu does.
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/abc/equates.h"
#include "platform/rt/file.h"
#include "platform/rt/path.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/importsource.h"

namespace lm {

namespace {

// import-source FILE (--langfile LTF | --strings STR): the file's literals
// into the language file or the string file.
int importSourceBatch(const std::vector<std::string>& args, std::string& error) {
  if (args.size() != 3 || (args[1] != "--langfile" && args[1] != "--strings")) {
    error = "give the source file and --langfile or --strings with the file to fill";
    return 2;
  }
  if (!rt::EXISTS(args[0])) {
    error = "no source file '" + args[0] + "'";
    return 2;
  }
  const rt::Byte target = args[1] == "--langfile" ? 1 : 2;
  (target == 1 ? G_LANGFILE : G_STRINGS) = args[2];
  G_SOU = args[0];
  rt::OPEN(*SOURCEFILE, 0x42);
  PRO_IMPORTSOURCE(target);
  rt::CLOSE(*SOURCEFILE);
  return GLOBALRESPONSE == abc::RequestCompleted ? 0 : 1;
}

void importSourceInteractive() { PRO_IMPORTSOURCE(1); }

}  // namespace

const std::vector<HostProcedure>& hostProcedures() {
  static const std::vector<HostProcedure> table = {
      {"import-source", "FILE (--langfile LTF | --strings STR)",
       "stores the literals of a 4GL source file as entries of a language file or a string file",
       "&Import Source File...", importSourceBatch, importSourceInteractive},
  };
  return table;
}

}  // namespace lm
