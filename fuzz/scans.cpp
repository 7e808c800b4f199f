// The string translator's scans of structured texts: list formats
// (TRANSLATEFORMAT), FROM lists, file-dialog masks and MERGE. The input's
// first byte picks the scan; the rest, cut at newlines, gives its text and
// MERGE's parameters.

#include <optional>
#include <string>

#include "fuzz/support.h"
#include "translation/lmstrct.h"

namespace {

// One engine for the whole run, holding texts the seeds use, so that the
// scans find some of what they look up.
lm::LMSTRCT& engine() {
  static lm::LMSTRCT* e = [] {
    auto* made = new lm::LMSTRCT;
    made->INIT(std::nullopt, std::nullopt, 0);
    const char* pairs[][2] = {{"Name", "Nom"},          {"Date", "Date de commande"}, {"@d2", "@d6"},
                              {"Open", "Ouvrir"},       {"Mr.", "M."},               {"A||B", "A ou B"},
                              {"Text Files", "Textes"}, {"All Files", "Tous"},       {"Error: %1", "Erreur : %1"},
                              {"Copy %1 to %2", "Vers %2, copier %1"},               {"~", "|"}};
    for (const auto& p : pairs) made->ADDTRANSLATION(p[0], p[1]);
    return made;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Parts in(fuzz::text(data + 1, size - 1));
  switch (data[0] % 4) {
    case 0: engine().TRANSLATEFORMAT(in.rest()); break;
    case 1: engine().TRANSLATEFROM(in.rest()); break;
    case 2: engine().TRANSLATEMASK(in.rest()); break;
    default: {
      std::string_view text = in.next();
      std::optional<std::string> p[4];
      for (auto& param : p)
        if (!in.empty()) param = std::string(in.next());
      engine().MERGE(text, p[0], p[1], p[2], p[3]);
    }
  }
  return 0;
}
