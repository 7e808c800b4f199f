#pragma once
// The string translator's module: the String layout of a translation file,
// its per-thread file and view, the shared file-name and owner strings, and
// the progress window of a load.
//
// String layout (prefix LM_, 510 bytes): SOURCE STRING(255), the text as the
// program shows it, and REPLACEMENT STRING(255), its translation (blank: not
// translated yet). Key KSOURCE on SOURCE: unique, case-sensitive, and a blank
// source is left out of it. Every declaration of this layout (the string
// manager's STRINGS, the editor's and VXCL's) reads and writes the same files.

#include <string>
#include <string_view>

#include "platform/rt/file_thread.h"
#include "platform/rt/window.h"
#include "translation/bound.h"

namespace lm {

// The default name of a translation file: the file in the current folder
// (its short form), as "C:\DATA\VXLM_.STR".
std::string defaultPath(std::string_view fileName);

}  // namespace lm

namespace lm::LMStr {

struct Record {
  rt::String<255> SOURCE;
  rt::String<255> REPLACEMENT;
  template <class D>
  void describe(D& d) {
    d("SOURCE", SOURCE)("REPLACEMENT", REPLACEMENT);
  }
};
static_assert(sizeof(Record) == 510);

// The file takes its name from FILENAME and its owner from OWNER each time it
// opens. It is declared without the runtime's create-on-open: the engine
// creates a missing file itself, so that its open log tells a new file from an
// existing one.
class File : public rt::FileOf<Record> {
 public:
  File();
  rt::Key KSOURCE{*this, "LM_:KSOURCE", {rec.SOURCE}, rt::Opt | rt::Primary};
};

// The module's THREAD file: each thread's instance is the file and a view of
// every field in record order, with neither filter nor order; what an engine
// binds resolves to the calling thread's instance.
rt::ThreadedFile<File>& files();
using Instance = rt::ThreadedFile<File>::Instance;

// Shared by all threads; blank when the library loads. Engines write them
// under their lock.
extern rt::String<260> FILENAME;
extern rt::String<40> OWNER;

// The progress window of a load (P20$WINDOW): a progress bar fed by the
// percentage read, a timer of a tenth of a second.
struct P20_WINDOW {
  enum : long { LPROGRESS = 1, STRING1 };
  static rt::WindowDecl decl(long& percent);
};

}  // namespace lm::LMStr
