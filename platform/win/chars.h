#pragma once
// The ANSI character functions: case conversion and letter tests over
// Windows-1252, string comparison as Windows sorts words in the user's
// locale, and conversion between the ANSI and the OEM code page.

#include <string>
#include <string_view>

#include "platform/win/lasterror.h"

namespace win {

// In place on a zero-terminated text; the result is the text.
char* CharUpperA(char* text);
char* CharLowerA(char* text);
// In place on the first length bytes (zero bytes included); the result is length.
DWORD CharUpperBuffA(char* text, DWORD length);
DWORD CharLowerBuffA(char* text, DWORD length);
// Every byte of the text converted (zero bytes included).
std::string CharUpperA(std::string_view text);
std::string CharLowerA(std::string_view text);

bool IsCharAlphaA(char c);
bool IsCharAlphaNumericA(char c);
bool IsCharLowerA(char c);
bool IsCharUpperA(char c);

// ANSI to OEM and back, zero-terminated; source and destination may be the
// same buffer. False with ERROR_INVALID_PARAMETER for a null pointer.
bool CharToOemA(const char* source, char* dest);
bool OemToCharA(const char* source, char* dest);
bool CharToOemBuffA(const char* source, char* dest, DWORD length);
bool OemToCharBuffA(const char* source, char* dest, DWORD length);
std::string CharToOemA(std::string_view text);
std::string OemToCharA(std::string_view text);

// Compares two texts as the user's locale sorts words: hyphens and
// apostrophes count only when the texts are otherwise equal, accents before
// case, lower case before upper case. Each text ends at its first zero byte.
// Negative, 0 or positive.
int lstrcmpA(std::string_view a, std::string_view b);

// A text from a name or a parameter as it is put into one line a person
// reads (a log, a message): no byte of it can end the line, start one of its
// own or drive the terminal. A line feed, a carriage return and a zero byte
// are written as \n, \r and \0; every other control character (below 0x20
// but the tab, and DEL) as \x and two hex digits (ESC is \x1b), and so is
// each byte of a C1 control or of the line or paragraph separator written in
// UTF-8 (U+0085 is \xc2\x85, U+2028 is \xe2\x80\xa8). Another byte from 0x80
// to 0x9F is a Windows-1252 letter (the euro sign, a curly quote) and stays,
// but for the five that code page leaves out (0x81, 0x8D, 0x8F, 0x90, 0x9D).
// A backslash is kept as it is: names here are full of them (C:\Tools\Bin),
// and the line only has to stay one line, so a name that holds a backslash
// and an n reads the same as one that held a line feed.
std::string escapeForLine(std::string_view text);

}  // namespace win
