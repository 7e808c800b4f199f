#include "host/conversions.h"

#include "platform/abc/equates.h"
#include "platform/rt/path.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/converters.h"

namespace lm {

namespace {

int status() { return GLOBALRESPONSE == abc::RequestCompleted ? 0 : 1; }

// Between `least` and `most` arguments; otherwise the reason goes to `error`.
bool argumentsAre(const std::vector<std::string>& args, std::size_t least, std::size_t most, std::string& error,
                  const char* what) {
  if (args.size() >= least && args.size() <= most) return true;
  error = std::string("needs ") + what;
  return false;
}

// The TRN type: 1 (single entries) or 2 (pairs, the default); false with the
// reason for anything else.
bool trnType(const std::vector<std::string>& args, std::size_t at, std::string& type, std::string& error) {
  type = args.size() > at ? args[at] : "2";
  if (type == "1" || type == "2") return true;
  error = "the TRN type is 1 (single entries) or 2 (pairs), not '" + type + "'";
  return false;
}

}  // namespace

int batchTypToStr(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 2, 2, error, "a language file and a string file")) return 2;
  G_LANGFILE = a[0], G_STRINGS = a[1];
  PRO_TypTo("", "2");
  return status();
}

int batchTypToTrn(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 3, 3, error, "a language file, a TRN file and a group name")) return 2;
  G_LANGFILE = a[0], G_SOU = a[1];
  PRO_TypTo(a[2], "3");
  return status();
}

int batchStrToTyp(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 2, 2, error, "a string file and a language file")) return 2;
  G_STRINGS = a[0], G_LANGFILE = a[1];
  PRO_StrTo("", "1");
  return status();
}

int batchStrToTrn(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 3, 3, error, "a string file, a TRN file and a group name")) return 2;
  G_STRINGS = a[0], G_SOU = a[1];
  PRO_StrTo(a[2], "3");
  return status();
}

int batchTrnToTyp(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 2, 3, error, "a TRN file, a language file and optionally the TRN type 1 or 2")) return 2;
  std::string type;
  if (!trnType(a, 2, type, error)) return 2;
  G_SOU = a[0], G_LANGFILE = a[1];
  PRO_GRPTO("", type, "1");
  return status();
}

int batchTrnToStr(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 2, 3, error, "a TRN file, a string file and optionally the TRN type 1 or 2")) return 2;
  std::string type;
  if (!trnType(a, 2, type, error)) return 2;
  G_SOU = a[0], G_STRINGS = a[1];
  PRO_GRPTO("", type, "2");
  return status();
}

int batchTrnToTrn(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 4, 5, error,
                    "a TRN file, the translated TRN file, a language code, a dictionary and optionally the TRN type"))
    return 2;
  std::string type;
  if (!trnType(a, 4, type, error)) return 2;
  G_SOU = a[0], G_LANGUAGE = a[2], G_DCT = a[3];
  PRO_GRPTO(a[1], type, "3");
  return status();
}

int batchMergeTyp(const std::vector<std::string>& args, std::string& error) {
  // The source's duplicates are deleted only when the command line asks.
  std::vector<std::string> a;
  bool removeDuplicates = false;
  for (const auto& arg : args) {
    if (arg == "--remove-duplicates")
      removeDuplicates = true;
    else
      a.push_back(arg);
  }
  if (!argumentsAre(a, 2, 2, error, "a language file and the language file it merges into")) return 2;
  G_LANGFILE = a[0];
  TypToWork::BatchRemovesDuplicates = removeDuplicates;
  PRO_TypTo(a[1], "1");
  TypToWork::BatchRemovesDuplicates = false;
  return status();
}

int batchMergeStr(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 2, 2, error, "a string file and the string file it merges into")) return 2;
  G_STRINGS = a[0];
  PRO_StrTo(a[1], "2");
  return status();
}

void menuTypToStr() { PRO_TypTo("", "2"); }
void menuTypToTrn() { PRO_TypTo(G_GROUPNAME.clip(), "3"); }
void menuStrToTyp() { PRO_StrTo("", "1"); }
void menuStrToTrn() { PRO_StrTo(G_GROUPNAME.clip(), "3"); }
void menuTrnToTyp() { PRO_GRPTO("", G_TRNTYPE.clip(), "1"); }
void menuTrnToStr() { PRO_GRPTO("", G_TRNTYPE.clip(), "2"); }
void menuTrnToTrn() { PRO_GRPTO(G_TARGETPATH.clip(), G_TRNTYPE.clip(), "3"); }
void menuMergeTyp() { PRO_TypTo(G_TARGETPATH.clip(), "1"); }
void menuMergeStr() { PRO_StrTo(G_TARGETPATH.clip(), "2"); }

}  // namespace lm
