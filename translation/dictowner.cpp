/*
 * Reads LM_DICT_OWNER, clipped of trailing blanks; an unset or blank setting gives the built-in
 * password instead.
 */
#include "translation/dictowner.h"

#include <cstdlib>

#include "platform/rt/string.h"

namespace lm {

std::string dictionaryOwner() {
  const char* set = std::getenv("LM_DICT_OWNER");
  std::string owner = set ? rt::CLIP(set) : std::string();
  return owner.empty() ? std::string("QZR5839K") : owner;
}

}  // namespace lm
