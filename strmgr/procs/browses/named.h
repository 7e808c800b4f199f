#pragma once
// Procedures of the suite reached by name: a caller runs one without being
// built against the part that holds it. Each name is one line of the table
// in named.cpp, with the call that passes the arguments on; a name no line
// holds is reported to the user ("not part of this build") and nothing runs.
//
//   if (!lm::callProcedure("BROWSELTF", {std::to_string(id)})) return;

#include <string>
#include <string_view>
#include <vector>

namespace lm {

// Runs the procedure on the calling thread; false, after telling the user,
// when the name is unknown.
bool callProcedure(std::string_view name, const std::vector<std::string>& args = {});
bool procedureKnown(std::string_view name);

}  // namespace lm
