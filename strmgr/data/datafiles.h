#pragma once
// The string manager's data files: their record layouts, keys and names.
//
// Every file is THREAD: each thread has its own instance with its own record
// buffer, open state and position, reached through the shared object
// (`PROJECTS->rec.PROID`, `rt::OPEN(*CODES)`, `CODES->KCODE`). SOURCEFILE, the
// text file one line per record, is per thread as well, so that two
// converters reading or writing text files at once on threads of their own
// never share a line buffer or a position; callers on one thread share one
// instance, as before.
//
// The field widths are those of the files on disk and of the programs that
// read them; the record lengths are checked below.

#include "platform/rt/file.h"
#include "platform/rt/threaded.h"
#include "strmgr/data/sharedlayouts.h"
#include "translation/lmstr.h"

namespace lm {

// Names of the files named by a setting: a full path with extension, read each
// time the file is opened. Blank when the library loads.
extern rt::String<255> G_STRINGS;
extern rt::String<255> G_PROJECTS;
extern rt::String<255> G_FILELIST;
extern rt::String<255> G_LANGFILE;
extern rt::String<255> G_DCT;
extern rt::String<255> G_SOU;
extern rt::String<255> G_COD;
extern rt::String<255> G_LABELS;

// ---- CTL: the control record (one record is used) ----
class CTL_FILE : public rt::FileOf<CTL_RECORD> {
 public:
  CTL_FILE();
};

// ---- STRINGS: a string file in the String layout (prefix STR) ----
using STR_RECORD = LMStr::Record;

class STRINGS_FILE : public rt::FileOf<STR_RECORD> {
 public:
  STRINGS_FILE();
  rt::Key KSOURCE{*this, "STR:KSOURCE", {rec.SOURCE}, rt::Opt | rt::Primary};
};

// ---- PROJECTS: one record per translation project ----
struct PRO_RECORD {
  rt::Long PROID;  // numbered on insert
  rt::String<20> PROJECT;
  rt::String<64> RESOURCEFILENAME;
  rt::String<64> ENVIRNMENTFILE;
  rt::Byte TAGGEDFILES = 0;
  rt::Byte CLEARFILE = 0;
  rt::Byte TAGGEDLANGUAGES = 0;
  rt::CString<65> COLLATINGFILE;
  rt::ULong FLAGS;
  template <class D>
  void describe(D& d) {
    d("PROID", PROID)("PROJECT", PROJECT)("RESOURCEFILENAME", RESOURCEFILENAME)("ENVIRNMENTFILE", ENVIRNMENTFILE)(
        "TAGGEDFILES", TAGGEDFILES)("CLEARFILE", CLEARFILE)("TAGGEDLANGUAGES", TAGGEDLANGUAGES)(
        "COLLATINGFILE", COLLATINGFILE)("FLAGS", FLAGS);
  }
};
static_assert(sizeof(PRO_RECORD) == 224);

class PROJECTS_FILE : public rt::FileOf<PRO_RECORD> {
 public:
  PROJECTS_FILE();
  rt::Key KPROID{*this, "PRO:KPROID", {rec.PROID}, rt::Opt | rt::NoCase};
  rt::Key KPROJECT{*this, "PRO:KPROJECT", {rec.PROJECT}, rt::Opt | rt::NoCase};
};

// ---- FILELIST: the source files of a project ----
struct FIL_RECORD {
  rt::Long PROID;
  rt::String<64> FILENAME;
  rt::String<60> DESCRIPTION;
  rt::Byte TAG = 0;
  rt::Byte SOURCEFILE = 0;
  template <class D>
  void describe(D& d) {
    d("PROID", PROID)("FILENAME", FILENAME)("DESCRIPTION", DESCRIPTION)("TAG", TAG)("SOURCEFILE", SOURCEFILE);
  }
};
static_assert(sizeof(FIL_RECORD) == 130);

class FILELIST_FILE : public rt::FileOf<FIL_RECORD> {
 public:
  FILELIST_FILE();
  rt::Key KPROID{*this, "FIL:KPROID", {rec.PROID}, rt::Dup | rt::NoCase};
  rt::Key KSOURCECODE{*this, "FIL:KSOURCECODE", {rec.SOURCEFILE}, rt::Dup | rt::Opt | rt::NoCase};
  rt::Key KTAG{*this, "FIL:KTAG", {rec.TAG}, rt::Dup | rt::Opt | rt::NoCase};
  rt::Key KFILEIDNAME{*this, "FIL:KFILEIDNAME", {rec.PROID, rec.FILENAME}, rt::Dup | rt::Opt | rt::NoCase};
};

// ---- LANGFILE: the language translation file, Type layout (prefix LTF) ----
struct LTF_RECORD {
  rt::String<255> LOOKUP;
  rt::String<1> LUHOTKEY;
  rt::String<255> REPLACEMENT;
  rt::String<1> REPHOTKEY;
  rt::String<8> ENTRYTYPE;
  template <class D>
  void describe(D& d) {
    d("LOOKUP", LOOKUP)("LUHOTKEY", LUHOTKEY)("REPLACEMENT", REPLACEMENT)("REPHOTKEY", REPHOTKEY)(
        "ENTRYTYPE", ENTRYTYPE);
  }
};
static_assert(sizeof(LTF_RECORD) == 520);

class LANGFILE_FILE : public rt::FileOf<LTF_RECORD> {
 public:
  LANGFILE_FILE();
  rt::Key LOOKUPKEY{*this, "LTF:LOOKUPKEY", {rec.LOOKUP, rec.ENTRYTYPE}};
};

// ---- DICTFILE: the translation dictionary, encrypted under its owner password ----
class DICTFILE_FILE : public rt::FileOf<DCT_RECORD> {
 public:
  DICTFILE_FILE();
  rt::Key LOOKUPKEY{*this, "DCT:LOOKUPKEY", {rec.LANGUAGE, rec.LOOKUP}, rt::Opt};
};

// ---- SOURCEFILE: one line of a text file per record ----
class SOURCEFILE_FILE : public rt::FileOf<SOU_RECORD> {
 public:
  SOURCEFILE_FILE();
};

// ---- CODES: the language codes ----
class CODES_FILE : public rt::FileOf<COD_RECORD> {
 public:
  CODES_FILE();
  rt::Key KCODID{*this, "COD:KCODID", {rec.CODID}, rt::Opt | rt::NoCase | rt::Primary};
  rt::Key KTAG{*this, "COD:KTAG", {rec.TAG}, rt::Dup | rt::Opt | rt::NoCase};
  rt::Key KCODE{*this, "COD:KCODE", {rec.COD}, rt::Dup | rt::Opt | rt::NoCase};
};

// ---- LABELS: the user's label map for the source import ----
struct LAB_RECORD {
  rt::String<80> LABEL;
  rt::ULong FLAGS;  // bit 0: remove the label from the built-in map instead of adding it
  rt::CString<20> TYPE;
  template <class D>
  void describe(D& d) {
    d("LABEL", LABEL)("FLAGS", FLAGS)("TYPE", TYPE);
  }
};
static_assert(sizeof(LAB_RECORD) == 104);

class LABELS_FILE : public rt::FileOf<LAB_RECORD> {
 public:
  LABELS_FILE();
  rt::Key KLABEL{*this, "LAB:KLABEL", {rec.LABEL}, rt::Opt | rt::NoCase | rt::Primary};
};

// ---- TAGSET_: one record per saved tag set ----
struct TS__RECORD {
  rt::Short TBL;
  rt::Long USR;
  rt::String<50> SOURCE;
  rt::Long DATE;  // day number
  rt::Long COUNT;
  rt::String<250> DESCRIPTION;
  template <class D>
  void describe(D& d) {
    d("TBL", TBL)("USR", USR)("SOURCE", SOURCE)("DATE", DATE)("COUNT", COUNT)("DESCRIPTION", DESCRIPTION);
  }
};
static_assert(sizeof(TS__RECORD) == 314);

class TAGSET__FILE : public rt::FileOf<TS__RECORD> {
 public:
  TAGSET__FILE();
  rt::Key TBLKEY{*this, "TS_:TBLKEY", {rec.TBL}, rt::NoCase | rt::Primary};
  rt::Key USRTBLKEY{*this, "TS_:USRTBLKEY", {rec.USR, rec.TBL}, rt::Dup | rt::Opt | rt::NoCase};
  rt::Key USRSOURCEDATEKEY{
      *this, "TS_:USRSOURCEDATEKEY", {rec.USR, rec.SOURCE, rec.DATE}, rt::Dup | rt::Opt | rt::NoCase};
};

// ---- TAGFILE_: tags by record pointer ----
struct TF__RECORD {
  rt::Long USR;
  rt::Short TBL;
  rt::Long PTR;
  rt::String<10> VAL;
  template <class D>
  void describe(D& d) {
    d("USR", USR)("TBL", TBL)("PTR", PTR)("VAL", VAL);
  }
};
static_assert(sizeof(TF__RECORD) == 20);

class TAGFILE__FILE : public rt::FileOf<TF__RECORD> {
 public:
  TAGFILE__FILE();
  rt::Key PTRKEY{*this, "TF_:PTRKEY", {rec.USR, rec.TBL, rec.PTR}, rt::Opt | rt::NoCase | rt::Primary};
  rt::Key VALKEY{*this, "TF_:VALKEY", {rec.USR, rec.TBL, rec.VAL}, rt::Dup | rt::Opt | rt::NoCase};
};

// ---- TAGFILEPOS_: tags by record position ----
struct TP__RECORD {
  rt::Long USR;
  rt::Short TBL;
  rt::String<256> POS;
  rt::String<10> VAL;
  template <class D>
  void describe(D& d) {
    d("USR", USR)("TBL", TBL)("POS", POS)("VAL", VAL);
  }
};
static_assert(sizeof(TP__RECORD) == 272);

class TAGFILEPOS__FILE : public rt::FileOf<TP__RECORD> {
 public:
  TAGFILEPOS__FILE();
  rt::Key POSKEY{*this, "TP_:POSKEY", {rec.USR, rec.TBL, rec.POS}, rt::Opt | rt::NoCase | rt::Primary};
  rt::Key VALKEY{*this, "TP_:VALKEY", {rec.USR, rec.TBL, rec.VAL}, rt::Dup | rt::Opt | rt::NoCase};
};

// The files, in declaration order; each reaches the calling thread's instance.
extern rt::Threaded<CTL_FILE> CTL;
extern rt::Threaded<STRINGS_FILE> STRINGS;
extern rt::Threaded<PROJECTS_FILE> PROJECTS;
extern rt::Threaded<FILELIST_FILE> FILELIST;
extern rt::Threaded<LANGFILE_FILE> LANGFILE;
extern rt::Threaded<DICTFILE_FILE> DICTFILE;
extern rt::Threaded<SOURCEFILE_FILE> SOURCEFILE;
extern rt::Threaded<CODES_FILE> CODES;
extern rt::Threaded<LABELS_FILE> LABELS;
extern rt::Threaded<TAGSET__FILE> TAGSET_;
extern rt::Threaded<TAGFILE__FILE> TAGFILE_;
extern rt::Threaded<TAGFILEPOS__FILE> TAGFILEPOS_;

}  // namespace lm
