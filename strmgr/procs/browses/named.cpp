/*
 * Maps procedure names to calls, so a caller can run a procedure by its name alone. table() builds
 * the list once as a function-local static. find walks it in order and returns the first call
 * whose name matches, or null; procedureKnown and callProcedure both go through it. callProcedure
 * reports an unknown name in a message box and returns false. Otherwise it runs the call on the
 * calling thread with the arguments as given.
 */
#include "strmgr/procs/browses/named.h"

#include <functional>
#include <utility>

#include "platform/rt/equates.h"
#include "platform/rt/message.h"
#include "platform/rt/string.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/filelistb.h"
#include "strmgr/procs/browses/ltf.h"
#include "strmgr/procs/processes/copylangfile.h"
#include "strmgr/procs/processes/filelistp.h"
#include "strmgr/procs/utilities/openpicfile.h"
#include "strmgr/procs/utilities/prof.h"

namespace lm {

namespace {

using Call = std::function<void(const std::vector<std::string>&)>;

// One line per procedure a caller may reach by name.
const std::vector<std::pair<std::string_view, Call>>& table() {
  static const std::vector<std::pair<std::string_view, Call>> t = {
      {"FILELISTB", [](const auto&) { FILELISTB(); }},
      {"DELETETAGGEDFILELIST", [](const auto&) { DELETETAGGEDFILELIST(); }},
      {"PRO:FILELISTP", [](const auto&) { PRO_FILELISTP(); }},
      {"UT:PROF", [](const auto&) { UT_PROF(); }},
      {"BROWSELTF", [](const auto& a) { BROWSELTF(a.empty() ? "" : a[0]); }},
      {"PRO:COPYLANGFILE", [](const auto&) { PRO_COPYLANGFILE(); }},
      // The picture defaults alone: no file is asked for.
      {"UT:OPENPICFILE",
       [](const auto&) {
         // Locals that exist only for the dialog to fill; what it puts in them is not read after
         // it returns.
         rt::String<1> file;
         rt::ULONG locale = 0, currency = 0, flags = 0;
         rt::String<6> symbol;
         UT_OPENPICFILE(file, locale, currency, symbol, flags, 1);
       }},
  };
  return t;
}

const Call* find(std::string_view name) {
  // Names are compared exactly, so "browseltf" finds nothing.
  for (const auto& [n, call] : table())
    if (n == name) return &call;
  return nullptr;
}

}  // namespace

bool procedureKnown(std::string_view name) { return find(name) != nullptr; }

bool callProcedure(std::string_view name, const std::vector<std::string>& args) {
  const Call* call = find(name);
  // An unknown name is reported here and nothing runs.
  if (!call) {
    rt::MESSAGE(LMTrn.MERGE("The procedure %1 is not part of this build.", std::string(name)),
                LMTrn.TRANSLATESTRING("Not Available"), rt::ICON_Exclamation);
    return false;
  }
  (*call)(args);
  return true;
}

}  // namespace lm
