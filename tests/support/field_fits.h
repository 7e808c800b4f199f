#pragma once
// The text fields of stored records have fixed lengths, part of the files'
// format. A test that must store a full path under its temporary folder,
// which may lie at any depth, asks first whether the path fits the field and
// skips, saying why, where it cannot.

#include <cstddef>
#include <string_view>

inline bool fitsField(std::string_view path, std::size_t width) { return path.size() <= width; }
