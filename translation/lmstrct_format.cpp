// Structured texts: list formats, FROM lists, file-dialog masks and pictures.
// Each is taken apart, its texts go through the lookup, and the string
// is put back together with every structural character where it was.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/string.h"
#include "translation/lmstrct.h"

namespace lm {

namespace {

constexpr std::size_t kFormatBuffer = 2000;  // a longer format is cut
constexpr std::size_t kMaskLength = 1024;    // a longer translated mask is cut

bool stringPicture(std::string_view s, std::size_t at) {
  return at + 1 < s.size() && s[at] == '@' && rt::upperChar(static_cast<unsigned char>(s[at + 1])) == 'S';
}

}  // namespace

// This engine knows no pictures: an unfound picture is an unfound text.
BYTE LMSTRCT::ISPICTURE(std::string_view) { return 0; }

// A picture is looked up as a plain text.
std::string LMSTRCT::TRANSLATEPICTURE(std::string_view pic) { return TRANSLATESTRING(pic); }

// A list header is looked up as a plain text.
std::string LMSTRCT::TRANSLATEHEADER(std::string_view header) { return TRANSLATESTRING(header); }

// A list picture is looked up as a plain text.
std::string LMSTRCT::TRANSLATEFMTPICTURE(std::string_view pic) { return TRANSLATESTRING(pic); }

// Pictures (between at-signs) first, then headers (between tildes). Each pass
// pairs its delimiters from the left, so an unpaired last one is left alone.
// The parts are found by their delimiters only, not by the column syntax:
// whatever sits between a pair is handed over, as the typed engine expects.
std::string LMSTRCT::TRANSLATEFORMAT(std::string_view fmt) {
  if (!INITIALIZED || OFFFLAG || rt::clipLength(fmt) == 0) return rt::CLIP(fmt);
  std::string buf = rt::CLIP(fmt.substr(0, kFormatBuffer));
  for (char d : {'@', '~'}) {
    std::size_t pos = 0;
    while (pos < kFormatBuffer) {
      std::size_t start = buf.find(d, pos);
      if (start == std::string::npos) break;
      std::size_t end = buf.find(d, start + 1);
      if (end == std::string::npos) break;
      if (d == '~') {
        std::string header = TRANSLATEHEADER(std::string_view(buf).substr(start + 1, end - start - 1));
        buf = buf.substr(0, start + 1) + header + buf.substr(end);
      } else if (!stringPicture(buf, start)) {
        std::string pic = TRANSLATEFMTPICTURE(std::string_view(buf).substr(start, end - start));
        buf = buf.substr(0, start) + pic + buf.substr(end);
      }
      if (buf.size() > kFormatBuffer) buf.resize(kFormatBuffer);
      buf = rt::CLIP(buf);
      // Past the closing delimiter, looked for again in the rewritten buffer.
      std::size_t close = buf.find(d, start + 1);
      if (close == std::string::npos) break;
      pos = close + 1;
    }
  }
  return rt::CLIP(buf);
}

// Items between single bars are looked up; "||" is a bar inside an item and
// an item that starts with "#" is the value of the one before it.
std::string LMSTRCT::TRANSLATEFROM(std::string_view from) {
  if (from.find('|') == std::string_view::npos) return std::string(from);
  struct Segment {
    std::size_t at, length;
  };
  std::vector<Segment> segments;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (from[i] != '|') continue;
    if (i + 1 < from.size() && from[i + 1] == '|') {
      ++i;
      continue;
    }
    segments.push_back({begin, i - begin});
    begin = i + 1;
  }
  segments.push_back({begin, from.size() - begin});
  std::string out(from);
  // From the last to the first, so that a replacement shifts nothing still to do.
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    std::string_view seg = from.substr(it->at, it->length);
    if (seg.empty() || seg.front() == '#') continue;
    out.replace(it->at, it->length, TRANSLATESTRING(seg));
  }
  return out;
}

// Descriptions and patterns alternate; only the descriptions are looked up.
std::string LMSTRCT::TRANSLATEMASK(std::string_view mask) {
  std::string_view clipped = mask.substr(0, rt::clipLength(mask));
  if (clipped.empty()) return std::string(mask);
  std::string out;
  bool description = true;
  for (std::size_t begin = 0;;) {
    std::size_t bar = clipped.find('|', begin);
    std::string_view seg = clipped.substr(begin, bar == std::string_view::npos ? std::string_view::npos : bar - begin);
    out += description ? TRANSLATESTRING(seg) : std::string(seg);
    if (bar == std::string_view::npos) break;
    out += '|';
    description = !description;
    begin = bar + 1;
  }
  if (out.size() > kMaskLength) out.resize(kMaskLength);
  return out;
}

}  // namespace lm
