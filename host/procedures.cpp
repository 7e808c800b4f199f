// The procedures the host runs: one line each in the table at the end, with
// the small functions it names above it. A batch function does what a
// calling procedure does first (names and opens the files the procedure
// works on, from its arguments), runs the procedure and turns GLOBALRESPONSE
// into the exit status; an interactive one does what the menu's caller does.
#include <string>
#include <vector>

#include "host/conversions.h"
#include "host/host.h"
#include "platform/abc/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/importsource.h"
#include "strmgr/procs/utilities/fileselector.h"
#include "strmgr/procs/browses/codes.h"
#include "strmgr/procs/browses/ctlf.h"
#include "strmgr/procs/browses/dictfile.h"
#include "strmgr/procs/browses/labels.h"
#include "strmgr/procs/utilities/datapaths.h"
#include "strmgr/procs/utilities/setup.h"

namespace lm {

namespace {

int completed() { return GLOBALRESPONSE == abc::RequestCompleted ? 0 : 1; }

// A file name for a setting of 255 characters; false (with the reason) when it does not fit.
bool fileName(rt::String<255>& setting, const std::string& name, std::string& error) {
  if (name.size() > 255) {
    error = "the file name is longer than 255 characters: " + name;
    return false;
  }
  setting = name;
  return true;
}

// import-source FILE (--langfile LTF | --strings STR)
int importSource(const std::vector<std::string>& args, std::string& error) {
  std::string source, langFile, strings;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--langfile" || args[i] == "--strings") && i + 1 < args.size())
      (args[i] == "--langfile" ? langFile : strings) = args[i + 1], ++i;
    else if (source.empty() && !args[i].empty() && args[i][0] != '-')
      source = args[i];
    else {
      error = "unexpected argument '" + args[i] + "'";
      return 2;
    }
  }
  if (source.empty()) return error = "no source file named", 2;
  if (langFile.empty() == strings.empty())
    return error = "name one language file (--langfile) or string file (--strings)", 2;
  rt::Byte target = langFile.empty() ? 2 : 1;
  if (!fileName(G_SOU, source, error) ||
      !fileName(target == 1 ? G_LANGFILE : G_STRINGS, target == 1 ? langFile : strings, error))
    return 2;
  // What the project import does before it calls the import: the source file
  // open. SOURCEFILE carries CREATE, so a missing file would be made empty and
  // "imported" without a word: it is refused first.
  if (!rt::EXISTS(G_SOU.clip())) {
    error = "cannot open " + source + ": no such file";
    return 1;
  }
  // Only read: a read-only source is imported too.
  if (!rt::OPEN(*SOURCEFILE, rt::access::ReadOnly | rt::access::DenyNone)) {
    error = "cannot open " + source + ": " + rt::ERROR();
    return 1;
  }
  PRO_IMPORTSOURCE(target);
  rt::CLOSE(*SOURCEFILE);
  return completed();
}

// From the menu: the language file chosen (or made) first, then the import
// asks for the source file.
void importSourceInteractive() {
  if (UT_SELECTFILE(1, G_LANGFILE, 1)) PRO_IMPORTSOURCE(1);
}

int rebuildKeysBatch(const std::vector<std::string>& args, std::string& error) {
  if (!args.empty()) {
    error = "takes no arguments";
    return 2;
  }
  UT_REBUILDFILES();
  return 0;
}

// A form needs its window: from the menu only.
int formOnly(const std::vector<std::string>&, std::string& error) {
  error = "is a form: choose it from the Procedures menu";
  return 2;
}

// The control record's form, on the stored record (a new one when there is
// none); a folder confirmed there names the data files from then on.
void dataFolder() {
  RELATE_CTL->Open();
  rt::SET(*CTL);
  GLOBALREQUEST = ACCESS_CTL->Next() == abc::Level_Benign ? abc::ChangeRecord : abc::InsertRecord;
  CTLF();
  RELATE_CTL->Close();
  if (GLOBALRESPONSE == abc::RequestCompleted) UT_SETFILEPATHS();
}

}  // namespace

const std::vector<HostProcedure>& hostProcedures() {
  static const std::vector<HostProcedure> table = {
      {"import-source", "FILE (--langfile LTF | --strings STR)",
       "the literal strings of the 4GL source FILE into the language file LTF (typed entries) or the string file STR",
       "&Import Source File...", importSource, importSourceInteractive},
      {"typ-to-str", "LTF STR", "a language file into a string file", "TYP to STR", batchTypToStr, menuTypToStr},
      {"typ-to-trn", "LTF TRN GROUP", "a language file into a TRN group", "TYP to TRN", batchTypToTrn, menuTypToTrn},
      {"str-to-typ", "STR LTF", "a string file into a language file", "STR to TYP", batchStrToTyp, menuStrToTyp},
      {"str-to-trn", "STR TRN GROUP", "a string file into a TRN group", "STR to TRN", batchStrToTrn, menuStrToTrn},
      {"trn-to-typ", "TRN LTF [1|2]", "a TRN group (single entries or pairs) into a language file", "TRN to TYP",
       batchTrnToTyp, menuTrnToTyp},
      {"trn-to-str", "TRN STR [1|2]", "a TRN group (single entries or pairs) into a string file", "TRN to STR",
       batchTrnToStr, menuTrnToStr},
      {"trn-to-trn", "TRN TARGET LANGUAGE DCT [1|2]", "a TRN group translated through the dictionary",
       "TRN to TRN", batchTrnToTrn, menuTrnToTrn},
      {"merge-typ", "LTF TARGET [--remove-duplicates]",
       "a language file merged into another; --remove-duplicates deletes from LTF the entries TARGET already has",
       "Merge TYPs", batchMergeTyp, menuMergeTyp},
      {"merge-str", "STR TARGET", "a string file merged into another", "Merge STRs", batchMergeStr, menuMergeStr},
      {"data-folder", "", "the form on the data folder of projects, file lists, codes and labels (menu only)",
       "&Data Folder...", formOnly, dataFolder},
      {"language-codes", "", "the language codes of the dictionary (menu only)", "&Language Codes...", formOnly,
       BROWSECODES},
      {"labels", "", "the labels the source import extracts, or leaves out (menu only)", "La&bels...", formOnly,
       BROWSELABELS},
      {"dictionary", "", "the translation dictionary, one language at a time (menu only)", "Dictionar&y...",
       formOnly, BROWSEDICTFILE},
      {"rebuild-keys", "", "rebuilds the keys of the data files and of the interface language file",
       "&Rebuild Keys", rebuildKeysBatch, UT_REBUILDFILES},
      {"setup", "", "the set-up window: interface language, file extension, dictionary (menu only)", "&Setup...",
       formOnly, UT_SETUP},
  };
  return table;
}

}  // namespace lm
