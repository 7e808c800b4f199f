// The procedures the host runs: one line each in the table at the end, with
// the two small functions it names above it. A batch function does what a
// calling procedure does first (names the files the procedure works on from
// its arguments), runs the procedure and turns GLOBALRESPONSE into the exit
// status; an interactive one runs the procedure as the menu does.
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/abc/equates.h"
#include "strmgr/data/lmsmf.h"

namespace lm {

const std::vector<HostProcedure>& hostProcedures() {
  static const std::vector<HostProcedure> table = {};
  return table;
}

}  // namespace lm
