/*
 * Splits text into lines, chooses the line ending for added lines, and explains file failures.
 */
#include "idetools/vxcl/textfile.h"

#include "platform/rt/error.h"
#include "platform/rt/path.h"

namespace vxcl {

std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A text ending in a newline gives no empty last line, because the loop stops at the end; an
    // empty text gives no lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string lineEnding(const std::string& text) {
  std::size_t nl = text.find('\n');
  // Text with no LF, even empty text, gets CRLF.
  return nl != std::string::npos && (nl == 0 || text[nl - 1] != '\r') ? "\n" : "\r\n";
}

std::string fileProblem(const std::string& name) {
  const std::string why = rt::whyNotAFile(name);
  return why.empty() ? rt::errorMessage() : name + " " + why;
}

}  // namespace vxcl
