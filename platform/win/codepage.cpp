/*
 * Converts between Unicode and single-byte code pages through per-page tables built from ICU
 * converters. codePage keeps one CodePage per number behind a mutex, and decoding and encoding
 * fall back to CP_ANSI for a page that fails. Decoding is one table lookup per byte. Encoding
 * looks each character up in the reverse table and, for a character with no byte of its own, tries
 * ICU's fallback mapping, then Latin-ASCII transliteration, then "?", caching that answer per
 * page.
 */
#include "platform/win/codepage.h"

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace win {
namespace {

std::string converterName(int codePage) {
  // 1250 to 1258 become "windows-1252" and similar; any other number gets an IBM name, so 850
  // becomes "ibm-850".
  if (codePage >= 1250 && codePage <= 1258) return "windows-" + std::to_string(codePage);
  return "ibm-" + std::to_string(codePage);
}

// One code page as two tables, built once through ICU. Bytes ICU leaves
// undefined (0x81 in Windows-1252) pass through as the control character of
// the same number, as Windows does.
class CodePage {
 public:
  explicit CodePage(int cp) : cp_(cp) {
    UErrorCode st = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(converterName(cp).c_str(), &st);
    // A page that doesn't open or is multibyte leaves ok_ false, so codePage reports it as
    // unavailable.
    if (U_FAILURE(st) || ucnv_getMaxCharSize(cnv) != 1) {
      if (cnv) ucnv_close(cnv);
      return;
    }
    // The stop callback makes an undefined byte fail, so the line below keeps its own number.
    ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      UChar out[4];
      st = U_ZERO_ERROR;
      // Resetting before each byte keeps a failed byte's state from affecting the next one.
      ucnv_reset(cnv);
      int32_t n = ucnv_toUChars(cnv, out, 4, &in, 1, &st);
      toUni_[b] = (U_SUCCESS(st) && n == 1) ? out[0] : static_cast<UChar>(b);
    }
    // Control characters keep their numbers, as in Windows' tables (IBM's
    // tables swap 1Ah, 1Ch and 7Fh).
    for (int b = 0; b < 0x20; ++b) toUni_[b] = static_cast<UChar>(b);
    toUni_[0x7F] = 0x7F;
    ucnv_close(cnv);
    // Lower bytes win where two bytes decode to the same character.
    for (int b = 255; b >= 0; --b) fromUni_[toUni_[b]] = static_cast<unsigned char>(b);
    ok_ = true;
  }

  bool ok() const { return ok_; }
  UChar toUnicode(unsigned char b) const { return toUni_[b]; }

  // The bytes for one character: its own byte, else a best fit (cached).
  std::string fromUnicode(UChar32 c) const {
    // The reverse table holds only 16-bit units, so characters above 0xFFFF always take the
    // best-fit path.
    if (c <= 0xFFFF) {
      auto it = fromUni_.find(static_cast<UChar>(c));
      if (it != fromUni_.end()) return std::string(1, static_cast<char>(it->second));
    }
    // The lock guards the best-fit cache and the lazily made transliterator, since one page object
    // is shared by every caller.
    std::lock_guard lock(mu_);
    auto hit = bestFit_.find(c);
    if (hit != bestFit_.end()) return hit->second;
    // Every answer is cached, "?" and empty ones included, so each character is worked out once
    // per page.
    return bestFit_[c] = computeBestFit(c);
  }

 private:
  // Succeeds only when every unit has its own byte in this page; a failure can leave out partly
  // filled.
  bool encodable(const icu::UnicodeString& s, std::string& out) const {
    out.clear();
    for (int32_t i = 0; i < s.length(); ++i) {
      auto it = fromUni_.find(s.charAt(i));
      if (it == fromUni_.end()) return false;
      out.push_back(static_cast<char>(it->second));
    }
    return true;
  }

  std::string computeBestFit(UChar32 c) const {
    // Format characters, such as zero-width ones, encode to nothing.
    if (u_charType(c) == U_FORMAT_CHAR) return {};
    std::string out;
    // ICU's own fallback mappings for the code page first.
    UErrorCode st = U_ZERO_ERROR;
    UConverter* cnv = ucnv_open(converterName(cp_).c_str(), &st);
    if (U_SUCCESS(st)) {
      // Fallback mode lets ICU use its one-way mappings, and the stop callback makes an unmappable
      // character fail instead of being substituted.
      ucnv_setFallback(cnv, true);
      ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
      icu::UnicodeString one(c);
      char buf[8];
      int32_t n = ucnv_fromUChars(cnv, buf, sizeof buf, one.getBuffer(), one.length(), &st);
      ucnv_close(cnv);
      if (U_SUCCESS(st) && n > 0) return std::string(buf, n);
    }
    // Then the letter ICU's transliteration gives ("ő" -> "o", "–" -> "-").
    if (!translit_) {
      st = U_ZERO_ERROR;
      translit_.reset(icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, st));
      // A failed creation leaves the pointer null, so a later character tries again.
      if (U_FAILURE(st)) translit_.reset();
    }
    if (translit_) {
      icu::UnicodeString s(c);
      translit_->transliterate(s);
      // The transliteration must change the character, be non-empty and be fully encodable; it may
      // give several bytes.
      if (s != icu::UnicodeString(c) && !s.isEmpty() && encodable(s, out)) return out;
    }
    return "?";
  }

  int cp_;
  bool ok_ = false;
  std::array<UChar, 256> toUni_{};
  std::unordered_map<UChar, unsigned char> fromUni_;
  mutable std::mutex mu_;
  mutable std::unordered_map<UChar32, std::string> bestFit_;
  mutable std::unique_ptr<icu::Transliterator> translit_;
};

const CodePage* codePage(int cp) {
  static std::mutex mu;
  static std::map<int, std::unique_ptr<CodePage>> pages;
  std::lock_guard lock(mu);
  auto& slot = pages[cp];
  if (!slot) slot = std::make_unique<CodePage>(cp);
  // A failed page stays in the map, so it is not built again, and callers get null every time.
  return slot->ok() ? slot.get() : nullptr;
}

}  // namespace

bool codePageAvailable(int cp) { return codePage(cp) != nullptr; }

int oemCodePage() {
  // The variable counts only when its whole value is a positive decimal naming an available page:
  // "437" gives 437, while "437x" gives 850.
  if (const char* v = std::getenv("LM_OEM_CP")) {
    char* end = nullptr;
    long cp = std::strtol(v, &end, 10);
    if (end != v && *end == '\0' && cp > 0 && codePageAvailable(static_cast<int>(cp))) return static_cast<int>(cp);
  }
  return 850;
}

icu::UnicodeString decodeCodePage(std::string_view bytes, int cp) {
  const CodePage* page = codePage(cp);
  if (!page) page = codePage(CP_ANSI);
  icu::UnicodeString out;
  for (unsigned char b : bytes) out.append(page->toUnicode(b));
  return out;
}

std::string encodeCodePage(const icu::UnicodeString& text, int cp, bool sameLength) {
  const CodePage* page = codePage(cp);
  if (!page) page = codePage(CP_ANSI);
  std::string out;
  // One byte per unit is expected, though a best fit can be longer or empty.
  out.reserve(text.length());
  for (int32_t i = 0; i < text.length();) {
    UChar32 c = text.char32At(i);
    // Advancing by one or two units reads a surrogate pair as one character.
    i += U16_LENGTH(c);
    std::string piece = page->fromUnicode(c);
    // With sameLength each character yields exactly one byte, so empty and multi-byte fits become
    // "?".
    if (sameLength && piece.size() != 1) piece = "?";
    out += piece;
  }
  return out;
}

std::string utf8ToAnsi(std::string_view utf8) {
  return encodeCodePage(icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))),
                        CP_ANSI);
}

icu::UnicodeString ansiToUnicode(std::string_view ansi) { return decodeCodePage(ansi, CP_ANSI); }

}  // namespace win
