#include "platform/rt/picture.h"

#include "platform/rt/string.h"

namespace rt {

// First version: pictures pass the value through as text.
std::string FORMAT(double value, std::string_view) { return numberText(value); }
std::string FORMAT(std::string_view value, std::string_view) { return std::string(value); }
std::string DEFORMAT(std::string_view text, std::optional<std::string_view>) { return CLIP(LEFT(text)); }

char pictureKind(std::string_view picture) {
  std::string p = UPPER(CLIP(LEFT(picture)));
  if (p.size() < 2 || p[0] != '@') return 0;
  switch (p[1]) {
    case 'S': case 'N': case 'E': case 'D': case 'T': case 'P': case 'K': return p[1];
    default: return 0;
  }
}

}  // namespace rt
