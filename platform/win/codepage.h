#pragma once
// Single-byte code pages: the ANSI code page the system's text is kept in
// (Windows-1252) and the OEM code page of console and DOS files (850 unless
// LM_OEM_CP names another). Conversion from Unicode falls back to a close
// letter when the code page lacks a character ("Ł" gives "L", a narrow
// no-break space a blank) and to "?" when there is none.

#include <string>
#include <string_view>

#include <unicode/unistr.h>

namespace win {

inline constexpr int CP_ANSI = 1252;

// The OEM code page: LM_OEM_CP when it names a code page ICU knows, else 850.
int oemCodePage();

// True when ICU has a converter for the single-byte code page.
bool codePageAvailable(int codePage);

// Bytes in the code page to Unicode; every byte gives one character.
icu::UnicodeString decodeCodePage(std::string_view bytes, int codePage);
// Unicode to the code page. With sameLength each character gives exactly one
// byte (a best fit of several letters becomes "?"); otherwise a best fit may
// give several bytes and format characters (direction marks) are dropped.
std::string encodeCodePage(const icu::UnicodeString& text, int codePage, bool sameLength = false);

// Shorthands for the ANSI code page.
std::string utf8ToAnsi(std::string_view utf8);
icu::UnicodeString ansiToUnicode(std::string_view ansi);

}  // namespace win
