/*
 * Reads and writes text whose encoding is told by its byte-order mark, converting between it and
 * the ANSI code page through ICU. decodeText finds the mark, decodes the rest to Unicode and
 * narrows it to the code page. It then encodes the result again and compares it with the input to
 * set exact. Bytes with no known mark pass through unchanged in both directions.
 */
#include "platform/rt/textencoding.h"

#include <unicode/unistr.h>

#include "platform/win/codepage.h"

namespace rt {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

std::string_view markOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8Bom: return kUtf8Mark;
    case TextEncoding::Utf16Le: return kUtf16LeMark;
    case TextEncoding::Utf16Be: return kUtf16BeMark;
    case TextEncoding::Ansi: break;
  }
  return {};
}

TextEncoding detect(std::string_view bytes) {
  // The three marks differ in their first byte, so the order of the tests does not matter. Input
  // shorter than a mark compares unequal.
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) return TextEncoding::Utf8Bom;
  if (bytes.substr(0, kUtf16LeMark.size()) == kUtf16LeMark) return TextEncoding::Utf16Le;
  if (bytes.substr(0, kUtf16BeMark.size()) == kUtf16BeMark) return TextEncoding::Utf16Be;
  return TextEncoding::Ansi;
}

}  // namespace

const char* encodingName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8Bom: return "UTF-8 with a byte-order mark";
    case TextEncoding::Utf16Le: return "UTF-16 little-endian";
    case TextEncoding::Utf16Be: return "UTF-16 big-endian";
    case TextEncoding::Ansi: break;
  }
  return "Windows-1252";
}

DecodedText decodeText(std::string_view bytes) {
  DecodedText d;
  d.encoding = detect(bytes);
  if (d.encoding == TextEncoding::Ansi) {
    d.text = std::string(bytes);
    return d;
  }
  const std::string_view body = bytes.substr(markOf(d.encoding).size());
  icu::UnicodeString unicode;
  if (d.encoding == TextEncoding::Utf8Bom) {
    unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(body.data(), static_cast<int32_t>(body.size())));
  } else {
    const bool little = d.encoding == TextEncoding::Utf16Le;
    // A last odd byte is no character; the text then does not come back whole.
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
      // Each byte pair forms one UTF-16 unit: bytes 0x41 0x00 give 0x0041 when little-endian and
      // 0x4100 when big-endian.
      const auto lo = static_cast<unsigned char>(body[little ? i : i + 1]);
      const auto hi = static_cast<unsigned char>(body[little ? i + 1 : i]);
      unicode.append(static_cast<char16_t>(lo | hi << 8));
    }
  }
  d.text = win::encodeCodePage(unicode, win::CP_ANSI);
  // Whatever the code page lacks, and bytes that are no text in the
  // encoding, would not be written back as they were.
  d.exact = encodeText(d.text, d.encoding) == bytes;
  return d;
}

std::string encodeText(std::string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::Ansi) return std::string(text);
  const icu::UnicodeString unicode = win::ansiToUnicode(text);
  std::string out(markOf(encoding));
  // toUTF8String appends to out, which already holds the mark.
  if (encoding == TextEncoding::Utf8Bom) return unicode.toUTF8String(out);
  const bool little = encoding == TextEncoding::Utf16Le;
  out.reserve(out.size() + 2 * static_cast<std::size_t>(unicode.length()));
  for (int32_t i = 0; i < unicode.length(); ++i) {
    const char16_t unit = unicode.charAt(i);
    // Each unit is split into two bytes, written low byte first for little-endian and high byte
    // first otherwise.
    const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  }
  return out;
}

}  // namespace rt
