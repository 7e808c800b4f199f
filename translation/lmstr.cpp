/*
 * Declares the string translator's file module: the LMSTR file, created per thread through one
 * static ThreadedFile, binds its name and owner to the shared FILENAME and OWNER strings. It also
 * holds the current folder's default path and the load window, whose progress bar reads the
 * caller's percent variable.
 */
#include "translation/lmstr.h"

#include "platform/rt/path.h"

namespace lm::LMStr {

File::File() : FileOf("LMSTR", rt::Driver::TopSpeed, rt::Thread | rt::Owner) {
  bindName(FILENAME);
  bindOwner(OWNER);
}

rt::String<260> FILENAME;
rt::String<40> OWNER;

rt::ThreadedFile<File>& files() {
  static rt::ThreadedFile<File> all;
  return all;
}

}  // namespace lm::LMStr

namespace lm {

std::string defaultPath(std::string_view fileName) { return rt::joinPath(rt::SHORTPATH(), fileName); }

}  // namespace lm

namespace lm::LMStr {

rt::WindowDecl P20_WINDOW::decl(long& percent) {
  return rt::WINDOW("Loading File")
      .at(0, 0, 160, 44)
      .center()
      .icon("Lion.ico")
      .timer(10)
      .controls({
          rt::PROGRESS(LPROGRESS).at(8, 8, 144, 10).range(0, 100).use(percent),
          rt::STRING(STRING1, "VX Lingmark").at(8, 26),
      });
}

}  // namespace lm::LMStr
