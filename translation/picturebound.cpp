#include "translation/picturebound.h"

#include "platform/rt/string.h"

namespace lm {

BYTE isLocalePicture(std::string_view text) {
  // The looked-up text is a blank-padded field: a one-character text is
  // tested with a blank after it.
  char pair[3] = {' ', ' ', 0};
  for (std::size_t i = 0; i < 2 && i < text.size(); ++i)
    pair[i] = static_cast<char>(rt::upperChar(static_cast<unsigned char>(text[i])));
  return std::string_view("@D@T@N").find(pair) != std::string_view::npos;
}

}  // namespace lm
