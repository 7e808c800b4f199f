#pragma once
// What the ASCII driver (file_text.cpp) tells beyond the runtime's calls.

namespace rt {

class File;

// Did the last line read through the ASCII driver hold more than the record
// length, so that its end was lost? Its line end (LF, CR+LF or none) does not
// count. False for every other driver.
bool lastLineCut(File& f);

}  // namespace rt
