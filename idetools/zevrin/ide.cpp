// The commands that change the installed IDE's files: a path in the
// redirection file (RED) and an accessory menu item in the IDE INI (MENU).
// The wait for the IDE to close before MENU writes is in template.cpp, with
// the other talk to the running IDE.

#include <algorithm>
#include <string>
#include <vector>

#include "idetools/vxcl/envvar.h"
#include "idetools/vxcl/iniwords.h"
#include "idetools/zevrin/zevrin.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/string.h"

namespace zevrin {
namespace {

constexpr std::size_t kMenuTextSize = 1024;

}  // namespace

// Writes an INI entry; a write that fails is logged (the file stays as it was).
bool Run::putIni(std::string_view section, std::string_view entry, std::optional<std::string_view> value,
                 std::string_view file) {
  if (rt::PUTINI(section, entry, value, file)) return true;
  writeErrorLine(runtimeError() + " (" + std::string(file) + ")");
  return false;
}

// A section or entry name written from a parameter: a bracket, an "=" or a
// ";" would make the INI file say something else than was asked.
void Run::requireIniName(const std::string& name, bool section) {
  if (!vxcl::iniValueAllowed(name) || !vxcl::iniWordAllowed(rt::CLIP(name), section)) ShowUsage();
}

// A value written from a parameter: a line break would start a line of its own.
void Run::requireIniValue(const std::string& value) {
  if (!vxcl::iniValueAllowed(value)) ShowUsage();
}

void Run::AddRedPath() {
  require({&cmd.p1, &cmd.p2, &cmd.p3, &cmd.p4});
  requireIniName(cmd.p1, true);
  requireIniName(cmd.p2, false);
  requireIniValue(cmd.p3);
  IdeFacts ide = FindIde(cmd.p4);
  // The redirection file's reader expands %ROOT% itself.
  std::string path = rt::CLIP(expandRoot(cmd.p3, "%ROOT%\\"));
  std::string section = rt::CLIP(cmd.p1), entry = rt::CLIP(cmd.p2);
  // Read and extended in one step, so that a path another run adds meanwhile stays.
  if (!rt::editINI(ide.redFile, [&](rt::IniEdit& red) {
        std::string value = rt::CLIP(red.get(section, entry, ""));
        // Present means one of the ";" items is the path (any case); a longer
        // path that merely starts with it is another folder.
        if (vxcl::listHoldsItem(value, path)) return true;
        return red.put(section, entry, value.empty() ? path : value + "; " + path);
      }))
    writeErrorLine(runtimeError() + " (" + ide.redFile + ")");
}

// The menu is read, changed and written back as one whole file under its
// lock: entry by entry, a run killed half-way or another run in between
// would leave entries lost or numbered twice.
void Run::AddAccessoryMenu(const IdeFacts& ide) {
  const std::string tag = rt::CLIP(cmd.p2);
  const std::string item = rt::CLIP(cmd.p1);
  const std::string program = rt::CLIP(expandRoot(cmd.p3, ide.root));
  const bool written = rt::editINI(ide.iniFile, [&](rt::IniEdit& ini) {
    auto menuEntry = [&](long i) {
      return rt::CLIP(ini.get("User Menus", std::to_string(i), "").substr(0, kMenuTextSize));
    };
    // Entries under the old accessory prefix move to the new one. Every
    // step goes to the end of the list however long it is: a bound would
    // write a new item over an entry of another tag past it.
    for (long i = 1;; ++i) {
      std::string e = menuEntry(i);
      if (e.empty()) break;
      if (e.substr(0, 12) == "&Accessories" && !ini.put("User Menus", std::to_string(i), "A&ccessories" + e.substr(12)))
        return false;
    }
    std::string prefix = rt::CLIP(ini.get("Zevrin", "Accessories", "A&ccessories"));
    const std::string ending = "|" + rt::UPPER(tag);
    // The item's place: the entry that already has its tag, else the first free one.
    long place = 1;
    for (;; ++place) {
      std::string e = rt::UPPER(menuEntry(place));
      if (e.empty() || (e.size() >= ending.size() && e.compare(e.size() - ending.size(), ending.size(), ending) == 0))
        break;
    }
    if (!ini.put("User Menus", std::to_string(place), prefix + "/" + item + "|" + tag)) return false;
    if (!ini.put("User Applications", tag, program)) return false;

    // Help entries first, each group in text order.
    std::vector<std::string> HELPSTR, MENUSTR;
    for (long i = 1;; ++i) {
      std::string e = menuEntry(i);
      if (e.empty()) break;
      (e.find("/Help/") != std::string::npos ? HELPSTR : MENUSTR).push_back(e);
    }
    std::sort(HELPSTR.begin(), HELPSTR.end());
    std::sort(MENUSTR.begin(), MENUSTR.end());
    long i = 1;
    for (const auto* list : {&HELPSTR, &MENUSTR})
      for (const std::string& e : *list)
        if (!ini.put("User Menus", std::to_string(i++), e)) return false;
    return true;
  });
  if (!written) writeErrorLine(runtimeError() + " (" + ide.iniFile + ")");
}

}  // namespace zevrin
