// Finding the installed IDE from the version parameter: the IDE records its
// root folder and executable name in WIN.INI, in a section per version and
// edition.

#include <string>

#include "idetools/zevrin/zevrin.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"

namespace zevrin {
namespace {

struct Row {
  std::initializer_list<const char*> given;  // the parameter, compared whole
  const char* version;
  const char* name;
  const char* versionText;
  const char* code;
};

const Row kVersions[] = {
    {{"60"}, "60", "Clarion", "6.0", "C60EE"},
    {{"55", "5.5"}, "55", "Clarion", "5.5", "C55EE"},
    {{"5", "50", "5.0"}, "5", "Clarion", "5", "Clarion5"},
    {{"4", "40", "4.0"}, "4", "Clarion", "4", "Clarion4"},
    {{"2", "20", "2.0"}, "20", "Cw", "20", "Cw20"},
};

const Row* rowOf(const std::string& version) {
  for (const Row& r : kVersions)
    for (const char* g : r.given)
      if (version == g) return &r;
  return nullptr;
}

}  // namespace

IdeFacts FindIde(std::string_view version) {
  std::string given = rt::CLIP(version);
  const Row* row = rowOf(given);
  if (!row) {
    rt::MESSAGE("Zevrin : Unknown Clarion Version [" + given + "]", "Zevrin", std::nullopt, rt::BUTTON_OK);
    rt::HALT(kFailed);
  }
  IdeFacts f;
  f.version = row->version;
  f.name = row->name;
  f.versionText = row->versionText;
  f.code = row->code;
  f.editionSection = f.name + " " + f.versionText + "  Enterprise Edition";
  f.plainSection = f.name + " " + f.versionText;
  f.root = rt::GETINI(f.editionSection, "Root");
  f.exeName = rt::GETINI(f.editionSection, "exename");
  if (rt::CLIP(f.root).empty()) {
    f.root = rt::GETINI(f.plainSection, "Root");
    f.exeName = rt::GETINI(f.plainSection, "exename");
  }
  f.root = rt::CLIP(f.root);
  f.exeName = rt::CLIP(f.exeName);
  // Without an executable name every path below would name no file, and
  // one that leads out of the IDE's folder would name a file elsewhere.
  if (f.root.empty() || !rt::isBareName(f.exeName)) {
    rt::MESSAGE("[" + f.name + f.versionText + "] Zevrin: Exe File Name not found: ", "Installation Warning",
                std::nullopt, rt::BUTTON_OK);
    rt::HALT(kFailed);
  }
  if (f.root.back() != '\\') f.root += '\\';
  std::string bin = f.root + "Bin\\";
  f.exeFile = bin + f.exeName + ".exe";
  f.iniFile = bin + f.exeName + ".ini";
  f.redFile = bin + f.code + ".red";
  if (!rt::EXISTS(f.redFile)) {
    if (f.version == "60") {
      f.redFile = bin + "C60PE.red";
    } else if (f.version == "55") {
      f.redFile = bin + "C55PE.red";
      if (!rt::EXISTS(f.redFile)) f.redFile = bin + "Clarion5.red";
    }
  }
  return f;
}

std::string expandRoot(std::string_view text, std::string_view replacement) {
  static const std::string token = "\\:ROOT\\";
  std::string head = rt::UPPER(text.substr(0, 255));
  auto at = head.find(token);
  if (at == std::string::npos) return std::string(text);
  return std::string(text.substr(0, at)) + std::string(replacement) + std::string(text.substr(at + token.size()));
}

}  // namespace zevrin
