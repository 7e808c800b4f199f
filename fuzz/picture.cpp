// FORMAT and DEFORMAT across pictures. Input: the picture, a newline, the value as text.

#include <string>

#include "fuzz/support.h"
#include "platform/rt/picture.h"
#include "platform/rt/string.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts in(fuzz::text(data, size));
  std::string_view picture = in.next(), value = in.rest();
  double number = rt::toNumber(value);

  std::string shownText = rt::FORMAT(value, picture);
  std::string shownNumber = rt::FORMAT(number, picture);
  rt::DEFORMAT(value, picture);
  rt::DEFORMAT(shownText, picture);
  rt::DEFORMAT(shownNumber, picture);
  rt::DEFORMAT(value);

  // A number, string, scientific or pattern picture has one width whatever
  // the value (too big shows as "#"). A malformed picture shows the value as
  // text, so zero as "0": pictures that do that are left out.
  char kind = rt::pictureKind(picture);
  std::string zero = rt::FORMAT(0.0, picture);
  if (zero != "0" && (kind == 'N' || kind == 'E' || kind == 'S' || kind == 'P' || kind == 'K')) {
    for (const std::string& shown : {rt::FORMAT(-123456.789, picture), shownNumber, shownText})
      fuzz::check(shown.size() == zero.size(), "a picture's width depends on the value");
  }
  return 0;
}
