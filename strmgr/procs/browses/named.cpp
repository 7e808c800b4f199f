#include "strmgr/procs/browses/named.h"

#include <functional>
#include <utility>

#include "platform/rt/equates.h"
#include "platform/rt/message.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/filelistb.h"
#include "strmgr/procs/processes/filelistp.h"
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
  };
  return t;
}

const Call* find(std::string_view name) {
  for (const auto& [n, call] : table())
    if (n == name) return &call;
  return nullptr;
}

}  // namespace

bool procedureKnown(std::string_view name) { return find(name) != nullptr; }

bool callProcedure(std::string_view name, const std::vector<std::string>& args) {
  const Call* call = find(name);
  if (!call) {
    rt::MESSAGE(LMTrn.MERGE("The procedure %1 is not part of this build.", std::string(name)),
                LMTrn.TRANSLATESTRING("Not Available"), rt::ICON_Exclamation);
    return false;
  }
  (*call)(args);
  return true;
}

}  // namespace lm
