// ".nls" locale files: the input is the file. A group that loads must give
// pictures, names and dates within the lengths the picture translator promises.

#include <string>

#include "fuzz/support.h"
#include "translation/lmpicct.h"

namespace {

constexpr const char* kFile = "fuzz.nls";
constexpr const char* kPictures[] = {"@D1", "@D2", "@D6.", "@D17", "@D18", "@T1", "@T4", "@T8",
                                     "@N10.2", "@N$-12.2", "@N_9B", "@N~EUR~14`2", "@E12.2", "@S10"};

void within(const std::string& s, std::size_t most) { fuzz::check(s.size() <= most, "a result is too long"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFile(kFile, fuzz::text(data, size));
  lm::LMPICCT pic;
  if (!pic.INIT(kFile)) return 0;
  const lm::LMPICCT::LONG dates[] = {4, 81453, 2994626};  // the first day, 1 January 2024, the last day
  const lm::LMPICCT::ULONG flagSets[] = {0, 0x1, 0x2 | 0x8 | 0x20, 0x10 | 0x40 | 0x100, 0x80, 0x200 | 0x1000 | 0x400000,
                                     0x400 | 0x800 | 0x2000 | 0x4000, 0x8000 | 0x80000 | 0x100000, 0x1000000};
  for (const char* p : kPictures) {
    within(pic.TRANSLATEPICTURE(p), 64);
    for (auto flags : flagSets) within(pic.TRANSLATEPICTURE(p, flags), 64);
  }
  for (auto flags : flagSets) {
    within(pic.GETSHORTDATEPIC(flags), 64);
    within(pic.GETLONGDATEPIC(flags), 64);
    within(pic.GETNUMBERPIC(15, 2, std::nullopt, flags), 64);
    within(pic.GETTIMEPIC(flags), 64);
    within(pic.GETTIME(4500001, flags), 64);
    for (auto d : dates) {
      within(pic.GETDAYNAME(d, flags), 64);
      within(pic.GETMONTHNAME(d, flags), 64);
    }
  }
  for (auto d : dates) within(pic.GETLONGDATE(d), 30);
  return 0;
}
