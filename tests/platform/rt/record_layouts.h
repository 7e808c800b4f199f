#pragma once
// Record layouts of the system's files that the file tests share.

#include <string>

#include "platform/rt/file.h"
#include "platform/rt/layout.h"

// The Type layout of a translation file.
struct TypeRec {
  rt::String<255> Lookup;
  rt::String<1> LuHotKey;
  rt::String<255> Replacement;
  rt::String<1> RepHotKey;
  rt::String<8> EntryType;
  template <class D>
  void describe(D& d) {
    d("LTF:Lookup", Lookup, "Lookup")("LuHotKey", LuHotKey)("Replacement", Replacement)("RepHotKey", RepHotKey)(
        "EntryType", EntryType, "EntryType");
  }
};

// The encrypted dictionary.
struct DictRec {
  rt::String<3> LANGUAGE;
  rt::String<255> LOOKUP;
  rt::String<1> LUHOTKEY;
  rt::String<255> REPLACEMENT;
  rt::String<1> REPHOTKEY;
  rt::Long ADDED;
  template <class D>
  void describe(D& d) {
    d("LANGUAGE", LANGUAGE)("LOOKUP", LOOKUP)("LUHOTKEY", LUHOTKEY)("REPLACEMENT", REPLACEMENT)(
        "REPHOTKEY", REPHOTKEY)("ADDED", ADDED);
  }
};

// A translation file at a name, with its lookup key, as the tests of whole
// files (killed writers, files from elsewhere) open it.
struct NamedTypeFile : rt::FileOf<TypeRec> {
  explicit NamedTypeFile(const std::string& name) : FileOf("LANGFILE", rt::Driver::TopSpeed, rt::Create) {
    setName(name);
  }
  rt::Key LOOKUPKEY{*this, "LTF:LOOKUPKEY", {rec.Lookup, rec.EntryType}};
};
