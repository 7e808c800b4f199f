#pragma once
// The encodings a person's text file may come in, told by its byte-order
// mark as Windows' INI reader tells them: UTF-8 with a mark, UTF-16 little-
// or big-endian with a mark, and otherwise the ANSI code page's bytes
// (Windows-1252), which is what the system keeps its text in.
//
//   rt::DecodedText d = rt::decodeText(bytes);   // d.text in Windows-1252
//   ... change d.text ...
//   if (d.exact) bytes = rt::encodeText(d.text, d.encoding);   // its own encoding again
//   else refuse: a character the code page lacks would be lost
//
// A character Windows-1252 lacks reads as the code page's best fit ("?" when
// it has none), as Windows' ANSI functions read it.

#include <string>
#include <string_view>

namespace rt {

enum class TextEncoding { Ansi, Utf8Bom, Utf16Le, Utf16Be };

// "UTF-8 with a byte-order mark", "UTF-16 little-endian", ... for messages.
const char* encodingName(TextEncoding encoding);

struct DecodedText {
  TextEncoding encoding = TextEncoding::Ansi;
  std::string text;    // Windows-1252, without the mark
  bool exact = true;   // encodeText(text, encoding) gives the bytes back unchanged
};

DecodedText decodeText(std::string_view bytes);
// Windows-1252 text in the encoding, with its mark.
std::string encodeText(std::string_view text, TextEncoding encoding);

}  // namespace rt
