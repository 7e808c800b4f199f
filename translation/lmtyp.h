#pragma once
// The typed translator's module: the Type layout of a translation file, its
// per-thread file and view, and the shared file-name and owner strings.
//
// Type layout (prefix LM_, 520 bytes): SOURCE STRING(255) (external name
// Lookup), the text without its accelerator marker; LUHOTKEY STRING(1), the
// source's accelerator letter; REPLACEMENT STRING(255), the translation
// without marker (blank: not translated yet); REPHOTKEY STRING(1), the
// letter to mark in it; TYPE STRING(8) (external name EntryType), the entry
// type name. Key KSOURCE (external name LookupKey) on (SOURCE, TYPE): unique,
// case-sensitive, every record entered, a blank source included. The file has
// no owner. The string manager's LANGFILE and the editor's Type layout read
// and write the same files.

#include "platform/rt/file_thread.h"
#include "translation/bound.h"

namespace lm::LMTyp {

struct Record {
  rt::String<255> SOURCE;
  rt::String<1> LUHOTKEY;
  rt::String<255> REPLACEMENT;
  rt::String<1> REPHOTKEY;
  rt::String<8> TYPE;
  template <class D>
  void describe(D& d) {
    d("SOURCE", SOURCE, "Lookup")("LUHOTKEY", LUHOTKEY)("REPLACEMENT", REPLACEMENT)("REPHOTKEY", REPHOTKEY)(
        "TYPE", TYPE, "EntryType");
  }
};
static_assert(sizeof(Record) == 520);

// Named by FILENAME each time it opens; a missing file is created by the
// engine itself (see the String module).
class File : public rt::FileOf<Record> {
 public:
  File();
  rt::Key KSOURCE{*this, "LM_:KSOURCE", {rec.SOURCE, rec.TYPE}, 0, "LookupKey"};
};

// The module's THREAD file and its view of every field in record order (see
// the String module).
rt::ThreadedFile<File>& files();
using Instance = rt::ThreadedFile<File>::Instance;

// Shared by all threads; blank when the library loads. The owner string is
// never applied: the Type file has no owner.
extern rt::String<260> FILENAME;
extern rt::String<40> OWNER;

}  // namespace lm::LMTyp
