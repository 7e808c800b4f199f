// Messages with placeholders, and the rebuild of the translation files' keys.

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/file.h"
#include "platform/rt/string.h"
#include "translation/lmstrct.h"

namespace lm {

namespace {

constexpr std::size_t kMergeLength = 255;

// CLOSE, OPEN read/write deny write, full rebuild of the keys, CLOSE. The
// outcome is not examined: a file that cannot be rebuilt stays as it was.
void rebuild(rt::File& f) {
  rt::CLOSE(f);
  rt::OPEN(f, rt::access::ReadWrite | rt::access::DenyWrite);
  rt::SEND(f, "FULLBUILD=on");
  rt::BUILD(f);
  rt::CLOSE(f);
}

}  // namespace

// The text is looked up with its placeholders, so a translation can move them;
// then the first %1 to %4 are filled in that order. A value that brings a
// later placeholder along is filled too when it comes first.
std::string LMSTRCT::MERGE(std::string_view text, std::optional<std::string> p1, std::optional<std::string> p2,
                           std::optional<std::string> p3, std::optional<std::string> p4) {
  std::string result = TRANSLATESTRING(text).substr(0, kMergeLength);
  const std::optional<std::string>* values[] = {&p1, &p2, &p3, &p4};
  for (int n = 1; n <= 4; ++n) {
    const char placeholder[] = {'%', static_cast<char>('0' + n), '\0'};
    std::size_t k = result.find(placeholder);
    if (k == std::string::npos) continue;
    const auto& value = *values[n - 1];
    result = result.substr(0, k) + (value ? rt::CLIP(*value) : std::string()) + result.substr(k + 2);
    if (result.size() > kMergeLength) result.resize(kMergeLength);
  }
  return rt::CLIP(result);
}

void LMSTRCT::BUILD() {
  rt::CriticalGuard lock(*CRITSECT);
  if (FILE) rebuild(*FILE);
  if (EXPORTFILE && (!FILE || &*EXPORTFILE != &*FILE)) rebuild(*EXPORTFILE);
}

}  // namespace lm
