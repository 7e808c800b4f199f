// Finding the installed IDE from the version the user named: WIN.INI holds
// its root folder and executable name in a section per version and edition.
#include <algorithm>

#include "idetools/vxcl/vxcl.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"

namespace vxcl {
namespace {

struct VersionRow {
  std::vector<const char*> versions;
  const char* edition;
  const char* plain;
  const char* code;
  const char* rootEntry;
  // Redirection files tried, in order, when code.RED is missing.
  std::vector<const char*> redFallbacks;
};

const std::vector<VersionRow>& versionTable() {
  static const std::vector<VersionRow> rows = {
      {{"6", "60", "6.0", "6.1", "6.2", "6.3"},
       "Clarion 6.0  Enterprise Edition",
       "Clarion 6.0",
       "C60EE",
       "Root",
       {"C60PE.RED"}},
      {{"55", "5.5"},
       "Clarion 5.5  Enterprise Edition",
       "Clarion 5.5",
       "C55EE",
       "Root",
       {"C55PE.RED", "CLARION5.RED"}},
      {{"5"}, "Clarion 5  Enterprise Edition", "Clarion 5", "Clarion5", "Root", {}},
      {{"4"}, "Clarion 4  Enterprise Edition", "Clarion 4", "Clarion4", "Root", {}},
      {{"2", "20", "2.0"},
       "Clarion for Windows V2.0",
       "Clarion for Windows V2.0 Standard Edition",
       "Cw20",
       "WorkDir",
       {}},
  };
  return rows;
}

const VersionRow* rowFor(const std::string& version) {
  for (const auto& row : versionTable())
    if (std::find(row.versions.begin(), row.versions.end(), version) != row.versions.end()) return &row;
  return nullptr;
}

std::string readRoot(const std::string& section, const char* entry) {
  std::string root = rt::CLIP(rt::GETINI(section, entry, ""));
  if (!root.empty() && root.back() == '\\') root.pop_back();
  return root;
}

void reportNotFound(const CommandLine& cl) {
  const Ide& ide = cl.ide;
  std::string text = T("The VX Command program looks for Clarion information in the WIN.INI file.") + "|" +
                     T("Required information was not found.") + "||" + T("Command was: ") + cl.line + "|" +
                     T("CW Version:") + cl.version + "|" + T("EE File: ") + ide.editionSection + "|" +
                     T("PE File: ") + ide.plainSection + "|" + "Root: " + ide.root + "|" +
                     "ExeName: " + ide.exeName;
  rt::MESSAGE(text, T("Entry Not Found"), rt::ICON_Exclamation, rt::BUTTON_OK);
}

}  // namespace

bool findIde(CommandLine& cl) {
  Ide& ide = cl.ide;
  ide = Ide{};
  const VersionRow* row = rowFor(cl.version);
  if (row) {
    ide.editionSection = row->edition;
    ide.plainSection = row->plain;
    std::string section = ide.editionSection;
    ide.root = readRoot(section, row->rootEntry);
    if (ide.root.empty()) {
      section = ide.plainSection;
      ide.root = readRoot(section, row->rootEntry);
    }
    if (std::string(row->code) == "Cw20") {
      // Version 2 may name its BIN folder itself: the root is the folder above
      // the last BIN folder, so a "\BIN" higher up (or "\BINARIES") stays.
      const std::string upper = rt::UPPER(ide.root);
      for (std::size_t at = upper.rfind("\\BIN"); at != std::string::npos; at = at ? upper.rfind("\\BIN", at - 1) : std::string::npos) {
        if (at + 4 == upper.size() || upper[at + 4] == '\\') {
          ide.root.erase(at);
          break;
        }
      }
    }
    if (!ide.root.empty()) ide.exeName = rt::CLIP(rt::GETINI(section, "ExeName", ""));
    // A name that would lead out of the IDE's folder finds no IDE.
    if (rt::isBareName(ide.exeName)) {
      const std::string bin = ide.root + "\\BIN\\";
      ide.iniFile = bin + ide.exeName + ".ini";
      ide.redFile = bin + row->code + ".RED";
      for (const char* fallback : row->redFallbacks) {
        if (rt::EXISTS(ide.redFile)) break;
        ide.redFile = bin + fallback;
      }
      return true;
    }
  }
  reportNotFound(cl);
  return false;
}

}  // namespace vxcl
