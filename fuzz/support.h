#pragma once
// What every fuzz target shares: helpers that cut an input into parts or put
// it into a file, and checks of the promises the code under test makes.
// support.cpp starts every target in a scratch folder of its own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Cuts the input at newlines: next() gives the text up to the next newline, or
// the rest (empty once the input is used up).
class Parts {
 public:
  explicit Parts(std::string_view in) : in_(in) {}
  std::string_view next() {
    std::size_t nl = in_.find('\n');
    std::string_view part = in_.substr(0, nl);
    in_ = nl == std::string_view::npos ? std::string_view() : in_.substr(nl + 1);
    return part;
  }
  std::string_view rest() const { return in_; }
  bool empty() const { return in_.empty(); }

 private:
  std::string_view in_;
};

inline void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A broken promise of the code under test: reported as a crash with its reason.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

}  // namespace fuzz
