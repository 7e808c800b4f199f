/*
 * Defines the Type file, named by the shared FILENAME each time it opens, and its per-thread
 * holder.
 */
#include "translation/lmtyp.h"

namespace lm::LMTyp {

File::File() : FileOf("LMTYP", rt::Driver::TopSpeed, rt::Reclaim | rt::Thread) { bindName(FILENAME); }

rt::String<260> FILENAME;
rt::String<40> OWNER;

rt::ThreadedFile<File>& files() {
  // Built on the first call; every later call returns this same holder.
  static rt::ThreadedFile<File> all;
  return all;
}

}  // namespace lm::LMTyp
