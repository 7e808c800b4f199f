#pragma once
// The text files VXCL changes (template files, the version log) are read
// whole and written whole: the new text goes into a file beside the old one,
// which is renamed over it only when complete, so a failure (a full disk, a
// read-only folder) leaves the old file as it was.

#include <optional>
#include <string>
#include <vector>

namespace vxcl {

// The file's bytes; nullopt (with the runtime's error set) when it cannot be read.
std::optional<std::string> readText(const std::string& systemPath);
// Replaces (or creates) the file with `bytes`, keeping an old file's mode;
// false with the runtime's error set when it cannot (a read-only file is
// refused with error 5).
bool replaceText(const std::string& systemPath, const std::string& bytes);
// The text's lines without their line ends (CRLF or LF).
std::vector<std::string> textLines(const std::string& text);
// The line ending the text uses: CRLF unless its first line ends in LF alone.
std::string lineEnding(const std::string& text);

}  // namespace vxcl
