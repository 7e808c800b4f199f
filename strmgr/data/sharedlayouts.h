#pragma once
// The record layouts the string manager shares with the programs that keep
// the same files (the environment utility and the editor): the control
// record, the translation dictionary, the language codes and the text-file
// line. A program includes this header alone and declares its own files on
// these layouts, without linking the string manager's libraries.

#include "platform/rt/layout.h"

namespace lm {

// ---- CTL: the control record (one record is used) ----
struct CTL_RECORD {
  rt::Long USRID;
  rt::String<52> PATHTOFILES;  // folder of PROJECTS, FILELIST, CODES and LABELS
  rt::String<12> FLAGS;
  rt::String<224> COLLATINGSTRING;
  rt::Long CODIDLANGTOEDIT;
  rt::Long CODID;
  rt::Long PROID;
  template <class D>
  void describe(D& d) {
    d("USRID", USRID)("PATHTOFILES", PATHTOFILES)("FLAGS", FLAGS)("COLLATINGSTRING", COLLATINGSTRING)(
        "CODIDLANGTOEDIT", CODIDLANGTOEDIT)("CODID", CODID)("PROID", PROID);
  }
};
static_assert(sizeof(CTL_RECORD) == 304);

// ---- DICTFILE: the translation dictionary, encrypted under its owner password ----
struct DCT_RECORD {
  rt::String<3> LANGUAGE;  // a COD:COD
  rt::String<255> LOOKUP;
  rt::String<1> LUHOTKEY;
  rt::String<255> REPLACEMENT;
  rt::String<1> REPHOTKEY;
  rt::Long ADDED;  // day number
  template <class D>
  void describe(D& d) {
    d("LANGUAGE", LANGUAGE)("LOOKUP", LOOKUP)("LUHOTKEY", LUHOTKEY)("REPLACEMENT", REPLACEMENT)(
        "REPHOTKEY", REPHOTKEY)("ADDED", ADDED);
  }
};
static_assert(sizeof(DCT_RECORD) == 519);

// ---- SOURCEFILE: one line of a text file per record ----
struct SOU_RECORD {
  rt::String<275> STR;
  template <class D>
  void describe(D& d) {
    d("STR", STR);
  }
};
static_assert(sizeof(SOU_RECORD) == 275);

// ---- CODES: the language codes ----
struct COD_RECORD {
  rt::ULong CODID;  // numbered on insert
  rt::String<3> COD;
  rt::Byte TAG = 0;
  rt::String<25> DESCRIPTIONS;
  template <class D>
  void describe(D& d) {
    d("CODID", CODID)("COD", COD)("TAG", TAG)("DESCRIPTIONS", DESCRIPTIONS);
  }
};
static_assert(sizeof(COD_RECORD) == 33);

}  // namespace lm
