#include "translation/langcode.h"

#include "platform/rt/string.h"
#include "platform/win/chars.h"

namespace lm {

std::string canonicalLanguageCode(std::string_view code) { return win::CharLowerA(rt::CLIP(code)); }

bool sameLanguageCode(std::string_view a, std::string_view b) {
  return canonicalLanguageCode(a) == canonicalLanguageCode(b);
}

}  // namespace lm
