// The procedures the host runs: one line each in the table at the end, with
// the small functions it names above it. A batch function does what a
// calling procedure does first (names and opens the files the procedure
// works on, from its arguments), runs the procedure and turns GLOBALRESPONSE
// into the exit status; an interactive one does what the menu's caller does.
#include <memory>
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
#include "strmgr/procs/processes/safewrite.h"
#include "strmgr/procs/processes/translatepictures.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/procs/utilities/fileselector.h"
#include "strmgr/procs/browses/codes.h"
#include "strmgr/procs/browses/ctlf.h"
#include "strmgr/procs/browses/dictfile.h"
#include "strmgr/procs/browses/labels.h"
#include "strmgr/procs/browses/ltf.h"
#include "strmgr/procs/browses/prob.h"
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

// import-source FILE... (--langfile LTF | --strings STR): the files in order
// into one target, in one STREAM, so that a failure keeps nothing of any.
int importSource(const std::vector<std::string>& args, std::string& error) {
  std::vector<std::string> sources;
  std::string langFile, strings;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!optionsEnded && (args[i] == "--langfile" || args[i] == "--strings")) {
      // The value is the next argument, whatever it looks like; an option given twice is refused.
      std::string& value = args[i] == "--langfile" ? langFile : strings;
      if (i + 1 >= args.size()) return error = "the option " + args[i] + " needs a file name", 2;
      if (!value.empty()) return error = "the option " + args[i] + " is given twice", 2;
      if (args[i + 1].empty()) return error = "the option " + args[i] + " needs a file name", 2;
      value = args[++i];
    } else if (!optionsEnded && args[i] == "--") {
      optionsEnded = true;
    } else if (!args[i].empty() && (optionsEnded || args[i][0] != '-' || args[i] == "-")) {
      sources.push_back(args[i]);
    } else {
      return error = (args[i].empty() ? "unexpected argument '" : "unknown option '") + args[i] + "'", 2;
    }
  }
  if (sources.empty()) return error = "no source file named", 2;
  if (langFile.empty() == strings.empty())
    return error = "name one language file (--langfile) or string file (--strings)", 2;
  const rt::Byte target = langFile.empty() ? 2 : 1;
  const std::string targetName = langFile.empty() ? strings : langFile;
  rt::String<255>& setting = target == 1 ? G_LANGFILE : G_STRINGS;
  if (!fileName(setting, userPath(targetName), error)) return 2;
  // Every source is there and readable before anything is written.
  std::vector<std::unique_ptr<StdinSource>> inputs;
  for (const auto& s : sources) {
    inputs.push_back(std::make_unique<StdinSource>(s));
    if (!inputs.back()->error().empty()) return error = inputs.back()->error(), 1;
    rt::String<255> check;
    if (!fileName(check, inputs.back()->path(), error)) return 2;
    if (std::string why = unreadableSource(inputs.back()->path()); !why.empty())
      return error = "cannot open " + s + ": " + why, 1;
  }
  // A read-only target stays as it is, whoever runs the command.
  if (rt::readOnlyFile(rt::diskPath(setting.clip()))) return error = "cannot write " + targetName + ": it is read-only", 1;
  // The target's STREAM spans the files: each import's FLUSH only ends its
  // part, and a failure rolls back the whole.
  abc::RelationManager& relate = target == 1 ? *RELATE_LANGFILE : *RELATE_STRINGS;
  rt::File& file = target == 1 ? static_cast<rt::File&>(*LANGFILE) : static_cast<rt::File&>(*STRINGS);
  NewRecordFile made(file);
  const bool open = relate.Open() == abc::Level_Benign;
  made.opened();
  if (!open) {
    made.ended(false);
    return 1;
  }
  if (!rt::STREAM(file)) {
    relate.Close();
    made.ended(false);
    return error = "cannot write " + targetName + ": " + rt::errorMessage(), 1;
  }
  int status = 0;
  long offered = 0, added = 0;
  std::vector<std::string> standing;  // each file's closing line
  for (std::size_t k = 0; k < inputs.size() && status == 0; ++k) {
    const std::string shown = sources[k] == "-" ? inputs[k]->shown() : sources[k];
    fileName(G_SOU, inputs[k]->path(), error);
    // What the project import does before it calls the import: the source
    // open, only read.
    if (!rt::OPEN(*SOURCEFILE, rt::access::ReadOnly | rt::access::DenyNone)) {
      error = "cannot open " + shown + ": " + rt::errorMessage();
      status = 1;
      break;
    }
    ImportCounts& counts = importCounts();
    {
      ProgressLine progress([&] { return shown + ": line " + std::to_string(counts.Line.load()); });
      PRO_IMPORTSOURCE(target);
    }
    rt::CLOSE(*SOURCEFILE);
    status = completed() == 0 && !hostAsked() ? 0 : 1;
    for (long line : counts.CutLines)
      hostSay(shown + ":" + std::to_string(line) + ": warning: the line is longer than 275 characters; its end was not read");
    for (long line : counts.CutStatements)
      hostSay(shown + ":" + std::to_string(line) + ": warning: the statement continued from this line is longer than " +
              std::to_string(ImportLineLength) + " characters; its end was not read");
    if (counts.Utf8Line != 0)
      hostSay(shown + ":" + std::to_string(counts.Utf8Line) + ": warning: " + std::string(Utf8Warning));
    if (!counts.LogRefused.empty()) hostSay("warning: " + counts.LogRefused);
    // Said once the whole stands: the target's STREAM spans every file.
    if (status == 0)
      standing.push_back(shown + " -> " + targetName + ": " + std::to_string(counts.Offered) + " entries, " +
              std::to_string(counts.Added) + " new, " + std::to_string(counts.Offered - counts.Added) +
              " already present; " + std::to_string(counts.CutLines.size()) + " lines cut" +
              (counts.CutStatements.empty() ? std::string()
                                            : ", " + std::to_string(counts.CutStatements.size()) + " statements cut"));
    offered += counts.Offered;
    added += counts.Added;
    holdForTest("imported");
  }
  if (file.isOpen()) {
    if (status == 0) finalWritesBegin();
    if (status == 0 && !rt::FLUSH(file)) {
      error = "could not write " + targetName + ": " + rt::errorMessage();
      status = 1;
    }
    if (status != 0) rt::abandonStream(file);
  }
  holdForTest("written");
  relate.Close();
  made.ended(status == 0);
  if (status == 0)
    for (const std::string& line : standing) hostSay(line);
  if (status == 0 && inputs.size() > 1)
    hostSay(targetName + ": " + std::to_string(added) + " entries added from " + std::to_string(inputs.size()) +
            " files (" + std::to_string(offered - added) + " already present)");
  return status;
}

// From the menu: the language file to make is named first (an existing one
// only when the user agrees to start it anew), then the import asks for the
// source file; the language file is made only once there is a source.
void importSourceInteractive() {
  if (UT_SELECTFILE(1, G_LANGFILE, 1 | 4)) PRO_IMPORTSOURCE(1, true);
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

// From the menu: the language file chosen first (the one last used is
// offered; only named here), then browsed by its own name.
void browseLanguageFile() {
  rt::String<255> name = G_LANGFILE;
  if (UT_SELECTFILE(1, name, 4)) BROWSELTF(name.clip());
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
      {"import-source", "FILE... (--langfile LTF | --strings STR)",
       "the literal strings of the 4GL sources into the language file LTF (typed entries) or the string file STR",
       "FILE      a 4GL source; several are imported in order, \"-\" reads one from the standard input\n"
       "LTF, STR  the target, made when it is not there; entries are added to it (an entry it has stays as it is)\n"
       "A line longer than 275 characters is read up to there, with a warning naming the file and line.\n"
       "Sources are read as Windows-1252; the first line of a file that reads as UTF-8 is warned about.",
       "&Import Source File...", importSource, importSourceInteractive},
      {"typ-to-str", "LTF STR", "a language file into a string file",
       "LTF  the language file read\nSTR  the string file the pairs are added to (a source text it has stays)",
       nullptr, batchTypToStr, nullptr},
      {"typ-to-trn", "LTF TRN GROUP", "a language file into a TRN group",
       "LTF    the language file read\nTRN    the TRN file written, replaced when it is there (\"-\": the standard output)\n"
       "GROUP  the group's name",
       nullptr, batchTypToTrn, nullptr},
      {"str-to-typ", "STR LTF", "a string file into a language file",
       "STR  the string file read\nLTF  the language file the entries are added to (an entry it has stays)",
       nullptr, batchStrToTyp, nullptr},
      {"str-to-trn", "STR TRN GROUP", "a string file into a TRN group",
       "STR    the string file read\nTRN    the TRN file written, replaced when it is there (\"-\": the standard output)\n"
       "GROUP  the group's name",
       nullptr, batchStrToTrn, nullptr},
      {"trn-to-typ", "TRN LTF [1|2]", "a TRN group (single entries or pairs) into a language file",
       "TRN    the TRN file read (\"-\": the standard input)\nLTF    the language file the entries are added to\n"
       "1 | 2  the TRN type: 1 every text is an entry, 2 (the default) sources and replacements alternate",
       nullptr, batchTrnToTyp, nullptr},
      {"trn-to-str", "TRN STR [1|2]", "a TRN group (single entries or pairs) into a string file",
       "TRN    the TRN file read (\"-\": the standard input)\nSTR    the string file the pairs are added to\n"
       "1 | 2  the TRN type: 1 every text is an entry, 2 (the default) sources and replacements alternate",
       nullptr, batchTrnToStr, nullptr},
      {"trn-to-trn", "TRN TARGET LANGUAGE DCT [1|2]", "a TRN group translated through the dictionary",
       "TRN       the TRN file read (\"-\": the standard input)\n"
       "TARGET    the translated TRN file, replaced when it is there (\"-\": the standard output)\n"
       "LANGUAGE  the dictionary's three-letter language code, e.g. fra\n"
       "DCT       the dictionary (its owner password from LM_DICT_OWNER)\n"
       "1 | 2     the TRN type: 1 the texts are translated in place, 2 (the default) each source line is\n"
       "          followed by its translation",
       nullptr, batchTrnToTrn, nullptr},
      {"merge-typ", "LTF TARGET [--remove-duplicates]", "a language file merged into another",
       "LTF     the language file read; left as it is unless --remove-duplicates is given\n"
       "TARGET  the language file the entries are added to, made when it is not there\n"
       "--remove-duplicates  deletes from LTF the entries TARGET already had with the same replacement, and\n"
       "                     those without one in LTF; the others stay in LTF and are counted as kept",
       nullptr, batchMergeTyp, nullptr},
      {"merge-str", "STR TARGET", "a string file merged into another",
       "STR     the string file read\nTARGET  the string file the pairs are added to (a source it has keeps its replacement)",
       nullptr, batchMergeStr, nullptr},
      {"convert", "", "the translation-file wizard: converts or merges TYP, STR and TRN files (menu only)",
       "A window: choose it from the Procedures menu; the commands above do the same from the command line.",
       "Translation File &Wizard...", formOnly, menuConvert},
      {"projects", "", "the projects: their source files, language files and imports (menu only)",
       "A window: choose it from the Procedures menu.", "Pro&jects...", formOnly, PROB},
      {"language-file", "", "the entries of a language file, by entry type (menu only)",
       "A window: choose it from the Procedures menu.", "Language &File...", formOnly, browseLanguageFile},
      {"data-folder", "", "the form on the data folder of projects, file lists, codes and labels (menu only)",
       "A form: choose it from the Procedures menu.", "&Data Folder...", formOnly, dataFolder},
      {"language-codes", "", "the language codes of the dictionary (menu only)",
       "A window: choose it from the Procedures menu.", "&Language Codes...", formOnly, BROWSECODES},
      {"labels", "", "the labels the source import extracts, or leaves out (menu only)",
       "A window: choose it from the Procedures menu.", "La&bels...", formOnly, BROWSELABELS},
      {"dictionary", "", "the translation dictionary, one language at a time (menu only)",
       "A window: choose it from the Procedures menu.", "Dictionar&y...", formOnly, BROWSEDICTFILE},
      {"translate-pictures", "", "fills the picture entries of a language file for a locale (menu only)",
       "A window: choose it from the Procedures menu.", "Translate &Pictures...", formOnly, PRO_TRANSLATEPICTURES},
      {"rebuild-keys", "", "rebuilds the keys of the data files and of the interface language file",
       "Takes no arguments.", "&Rebuild Keys", rebuildKeysBatch, UT_REBUILDFILES},
      {"setup", "", "the set-up window: interface language, file extension, dictionary (menu only)",
       "A window: choose it from the Procedures menu.", "&Setup...", formOnly, UT_SETUP},
  };
  return table;
}

}  // namespace lm
