// The registry store: the input is the store's text. Whatever it holds, what
// can be read of it is written back and read again as the same keys and
// values, typed exactly.

#include <string>

#include "fuzz/support.h"
#include "platform/win/registry.h"

namespace {

bool same(const win::RegistryText& a, const win::RegistryText& b) {
  if (a.keys.size() != b.keys.size()) return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    const auto &x = a.keys[i], &y = b.keys[i];
    if (x.path != y.path || x.values.size() != y.values.size()) return false;
    for (std::size_t j = 0; j < x.values.size(); ++j)
      if (x.values[j].name != y.values[j].name || x.values[j].type != y.values[j].type ||
          x.values[j].data != y.values[j].data)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  win::RegistryText first = win::parseRegistry(std::string(fuzz::text(data, size)));
  // Key paths come from lines: one with a line break or a bracket problem is
  // not a key the store could have written, so it is left out of the round trip.
  win::RegistryText kept;
  for (const auto& k : first.keys)
    if (k.path.find_first_of("\r\n") == std::string::npos) kept.keys.push_back(k);
  win::RegistryText again = win::parseRegistry(win::formatRegistry(kept.keys));
  fuzz::check(again.ok, "the store's own text does not read back");
  fuzz::check(same(kept, again), "a round trip changed the keys or values");
  return 0;
}
