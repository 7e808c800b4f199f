#pragma once
// The scan behind the import of TRANSLATESTRING literals (lmta_ImportTranslateString).

#include <string>
#include <string_view>
#include <vector>

namespace lmta {

// The literals of the line's TRANSLATESTRING calls, in order, as written
// between the quotes with doubled quotes made single; only calls whose
// argument is one plain literal closed on the line count. A "!" outside a
// literal starts a comment; blanks may stand between the name and its "(".
std::vector<std::string> translateStringLiterals(std::string_view line);

}  // namespace lmta
