#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/chars.h"

namespace {

using namespace win;

TEST(CharCase, AccentedWindows1252Letters) {
  // à é î õ ü ÿ š œ, then ß and µ, which have no capital in the code page.
  const std::string lower = "\xE0\xE9\xEE\xF5\xFC\xFF\x9A\x9C abc \xDF\xB5 1-2";
  const std::string upper = "\xC0\xC9\xCE\xD5\xDC\x9F\x8A\x8C ABC \xDF\xB5 1-2";
  EXPECT_EQ(CharUpperA(lower), upper);
  EXPECT_EQ(CharLowerA(upper), "\xE0\xE9\xEE\xF5\xFC\xFF\x9A\x9C abc \xDF\xB5 1-2");

  char z[] = "\xE9t\xE9";
  EXPECT_EQ(CharUpperA(z), z);
  EXPECT_STREQ(z, "\xC9T\xC9");

  // The buffer forms and the string form go past a zero byte; the plain form stops there.
  char buf[] = {'a', '\0', 'b', '\0'};
  EXPECT_EQ(CharUpperBuffA(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), std::string("A\0B", 3));
  EXPECT_EQ(CharLowerA(std::string_view("A\0B", 3)), std::string("a\0b", 3));
  char stop[] = {'a', '\0', 'b', '\0'};
  CharUpperA(stop);
  EXPECT_EQ(stop[2], 'b');
}

TEST(CharClass, LetterTests) {
  struct Case {
    unsigned char c;
    bool alpha, alnum, lower, upper;
  } cases[] = {
      {'A', true, true, false, true},     {'z', true, true, true, false},     {0xC9, true, true, false, true},
      {0xE9, true, true, true, false},    {0xDF, true, true, true, false},    {0x8A, true, true, false, true},
      {'7', false, true, false, false},   {'-', false, false, false, false},  {0xD7, false, false, false, false},
      {0xF7, false, false, false, false}, {' ', false, false, false, false},
  };
  for (const Case& c : cases) {
    char ch = static_cast<char>(c.c);
    EXPECT_EQ(IsCharAlphaA(ch), c.alpha) << int(c.c);
    EXPECT_EQ(IsCharAlphaNumericA(ch), c.alnum) << int(c.c);
    EXPECT_EQ(IsCharLowerA(ch), c.lower) << int(c.c);
    EXPECT_EQ(IsCharUpperA(ch), c.upper) << int(c.c);
  }
}

TEST(OemConversion, AccentedLettersRoundTripThroughCodePage850) {
  unsetenv("LM_OEM_CP");
  const std::string ansi = "\xC4\xD6\xDC\xE4\xF6\xFC\xDF\xE9\xE8\xEA\xE7\xF1\xC5\xF8";
  const std::string oem = "\x8E\x99\x9A\x84\x94\x81\xE1\x82\x8A\x88\x87\xA4\x8F\x9B";
  EXPECT_EQ(CharToOemA(ansi), oem);
  EXPECT_EQ(OemToCharA(oem), ansi);

  // No euro in 850; Š has a close letter.
  EXPECT_EQ(CharToOemA("\x80\x8A"), "?S");

  // In place, zero-terminated.
  char buf[] = "Gr\xFC\xDF" "e";
  EXPECT_TRUE(CharToOemA(buf, buf));
  EXPECT_STREQ(buf, "Gr\x81\xE1" "e");
  EXPECT_TRUE(OemToCharA(buf, buf));
  EXPECT_STREQ(buf, "Gr\xFC\xDF" "e");

  // Another OEM code page by setting: 437 has no Ø, whose close letter is O.
  setenv("LM_OEM_CP", "437", 1);
  EXPECT_EQ(CharToOemA("\xD8\xE9"), "O\x82");
  unsetenv("LM_OEM_CP");
  EXPECT_EQ(CharToOemA("\xD8"), "\x9D");
}

TEST(StringCompare, WordSortOfTheUserLocale) {
  unsetenv("LM_USER_LCID");
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "abc", 0},
      {"abc", "ABC", -1},               // lower case first
      {"ABC", "abd", -1},               // case counts after the letters
      {"resume", "r\xE9sum\xE9", -1},   // no accent first
      {"r\xE9sum\xE9", "Resume", 1},    // accents before case
      {"coop", "co-op", -1},            // the hyphen only breaks the tie
      {"co-op", "cop", -1},             // and is ignored before that
      {"its", "it's", -1},
      {"it's", "itself", -1},
      {"Zebra", "apple", 1},
  };
  for (const Case& c : cases) {
    int r = lstrcmpA(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    int back = lstrcmpA(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
  }
  EXPECT_EQ(lstrcmpA(std::string_view("ab\0x", 4), "ab"), 0);
}

// What a name could do to the line it is written into: end it, start one of
// its own, or drive the terminal the line reaches. Windows-1252 letters and
// UTF-8 letters stay as they are.
TEST(EscapeForLine, NoControlCharacterReachesTheLine) {
  struct Case {
    std::string text, line;
  };
  const Case cases[] = {
      {"C:\\Tools\tBin", "C:\\Tools\tBin"},                            // a backslash and a tab stay
      {std::string("a\r\nb\0c", 6), "a\\r\\nb\\0c"},                     // the named escapes
      {"\x1b[2K\x1b[1Gok", "\\x1b[2K\\x1b[1Gok"},                         // erase the line, back to its start
      {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},                        // set the terminal's title
      {"\x08\x0b\x0c\x1f\x7f", "\\x08\\x0b\\x0c\\x1f\\x7f"},             // backspace, tabs down, DEL
      {"\xc2\x9b" "2K|\xc2\x85|\xc2\x80", "\\xc2\\x9b2K|\\xc2\\x85|\\xc2\\x80"},  // C1 in UTF-8
      {"a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9"},  // line and paragraph separators
      {"\x80 \x92\x9b\x9f \xe9", "\x80 \x92\x9b\x9f \xe9"},              // Windows-1252: euro sign, quote, e acute
      {"\x81\x8d\x8f\x90\x9d", "\\x81\\x8d\\x8f\\x90\\x9d"},              // bytes that code page leaves out
      {"\xc2\xa0\xc3\xa9\xe2\x80\x99\xe2\x82\xac\xf0\x9f\x98\x80", "\xc2\xa0\xc3\xa9\xe2\x80\x99\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"\xc2", "\xc2"},                                                  // a cut sequence is a 1252 letter
      {"\xe2\x80", "\xe2\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeForLine(c.text), c.line) << c.text;
}

}  // namespace
