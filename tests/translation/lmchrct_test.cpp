/*
 * Checks LMCHRCT's case conversion and capitalising of words, its letter tests and its conversion
 * between ANSI and OEM code pages, also on texts longer than 65535 bytes that hold zero bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "translation/lmchrct.h"

using lm::LMCHRCT;

namespace {

TEST(CharacterClass, CaseFollowsTheAnsiCodePage) {
  LMCHRCT chr;
  // Windows-1252 accented letters, y with diaeresis (FFh <-> 9Fh) included; trailing blanks kept.
  EXPECT_EQ(chr.UPPER("\xE0\xE9\xEE\xF5\xFC \xFF ab  "), "\xC0\xC9\xCE\xD5\xDC \x9F AB  ");
  EXPECT_EQ(chr.LOWER("\xC0\xC9\xCE\xD5\xDC \x9F AB  "), "\xE0\xE9\xEE\xF5\xFC \xFF ab  ");
  EXPECT_EQ(chr.PROPER("hELLO wORLD"), "Hello World");
  EXPECT_EQ(chr.PROPER("\xE9LAN vital  "), "\xC9lan Vital  ");
}

TEST(CharacterClass, LetterTests) {
  LMCHRCT chr;
  struct Case {
    const char* text;
    int alpha, alnum, lower, upper;
  };
  // Non-letters don't stop a text from being all upper case ("ABC-1"), but a digit stops it from
  // being all alphabetic. Empty and all-blank texts pass every test.
  const Case cases[] = {
      {"ABC-1", 0, 0, 0, 1},
      {"\xC4\x62\x63", 1, 1, 0, 0},   // "Äbc"
      {"\xE0\x62", 1, 1, 1, 0},       // "àb"
      {"Ab1", 0, 1, 0, 0},
      {"AB CD", 0, 0, 0, 1},
      {"", 1, 1, 1, 1},
      {"   ", 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chr.ISALLALPHA(c.text), c.alpha) << c.text;
    EXPECT_EQ(chr.ISALPHANUMERIC(c.text), c.alnum) << c.text;
    EXPECT_EQ(chr.ISALLLOWER(c.text), c.lower) << c.text;
    EXPECT_EQ(chr.ISALLUPPER(c.text), c.upper) << c.text;
  }
}

TEST(CharacterClass, AnsiAndOemCodePages) {
  LMCHRCT chr;
  // "Äé" in the OEM code page, clipped.
  EXPECT_EQ(chr.ANSITOASCII("\xC4\xE9  "), "\x8E\x82");
  // Trailing blanks are clipped in both directions.
  EXPECT_EQ(chr.ASCIITOANSI("\x8E\x82 "), "\xC4\xE9");
}

TEST(CharacterClass, LongTextsAndZeroBytes) {
  LMCHRCT chr;
  std::string text(70000, 'a');
  text[10] = '\0';
  text[65000] = ' ';
  std::string up = chr.UPPER(text);
  ASSERT_EQ(up.size(), text.size());
  EXPECT_EQ(up[10], '\0');
  EXPECT_EQ(up[69999], 'A');
  std::string proper = chr.PROPER(text);
  ASSERT_EQ(proper.size(), text.size());
  // The blank at 65000 starts a word, so the letter after it is capitalised and the one before it
  // stays lower case.
  EXPECT_EQ(proper.substr(64999, 3), "a A");
  // The length comes from the string and not from a terminator, and the zero byte counts as no
  // letter.
  EXPECT_EQ(chr.ISALLALPHA(std::string("ab\0c", 4)), 0);
}

}  // namespace
