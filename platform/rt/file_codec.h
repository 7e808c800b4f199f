#pragma once
// The record codec and the position codec: how key components of record
// images compare, how a record buffer is cleared, and how a record's place in
// an order is written as printable text and read back.
//
// The blank-padded and the NOCASE comparison are each written once and serve
// both the in-memory range checks and the database's collations, so that the
// two always agree.

#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/file.h"

namespace rt {

// A text field's value in a record image: a CSTRING up to its zero byte.
std::string_view textOf(const Field& f, const char* at);
// Blank-padded comparison through the code page's upper case (NOCASE keys).
// Blank-padded comparison by byte is compareBlankPadded (string.h).
int compareNoCase(std::string_view a, std::string_view b);
// Compares one key component of two record images as the key does.
int compareComponent(const Layout& l, const Key::Component& c, bool nocase, const char* a, const char* b);
// Compares the first n parts of two images; 0 when equal.
int compareParts(const Layout& l, const std::vector<Key::Component>& parts, bool nocase, int n, const char* a,
                 const char* b);
// True when every component of the key is blank or zero (left out of an OPT key).
bool keyBlank(const Layout& l, const std::vector<Key::Component>& parts, const char* image);
// CLEAR of one field: 0 blanks and zeroes, -1 lowest, 1 highest values.
void clearField(const Field& fd, char* at, int how);

// A position: "P|pointer|value|value...", every byte outside the plain
// printable range (and the blank, '%' and '|') escaped as %XX.
std::string encodePosition(const Layout& l, const std::vector<Key::Component>& parts, long long rid,
                           const char* image);
// Fills `image` with the key values of a position; false when it is not one.
bool decodePosition(const Layout& l, const std::vector<Key::Component>& parts, std::string_view pos,
                    long long& rid, std::string& image);

}  // namespace rt
