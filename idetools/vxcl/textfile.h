#pragma once
// Lines of the text files VXCL changes (template files, the version log, the
// environment files). The files themselves are read and written through
// rt::editTextFile, as one locked step against other runs.

#include <string>
#include <vector>

namespace vxcl {

// The text's lines without their line ends (CRLF or LF).
std::vector<std::string> textLines(const std::string& text);
// The line ending the text uses: CRLF unless its first line ends in LF alone.
std::string lineEnding(const std::string& text);
// Why a file a person named could not be read or changed: "NAME is a folder"
// or "NAME is not a regular file" where it is one, else the runtime's error
// as a message gives it (rt::errorMessage).
std::string fileProblem(const std::string& name);

}  // namespace vxcl
