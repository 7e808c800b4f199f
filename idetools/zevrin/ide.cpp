// The commands that change the installed IDE's files: a path in the
// redirection file (RED) and an accessory menu item in the IDE INI (MENU).
// The wait for the IDE to close before MENU writes is in template.cpp, with
// the other talk to the running IDE.

#include <algorithm>
#include <string>
#include <vector>

#include "idetools/vxcl/envvar.h"
#include "idetools/zevrin/zevrin.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/string.h"

namespace zevrin {
namespace {

constexpr long kLastMenuEntry = 10001;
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
  const char* refused = section ? "[]" : "[]=;";
  if (rt::CLIP(name).find_first_of(refused) != std::string::npos ||
      std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < ' '; }))
    ShowUsage();
}

void Run::AddRedPath() {
  require({&cmd.p1, &cmd.p2, &cmd.p3, &cmd.p4});
  requireIniName(cmd.p1, true);
  requireIniName(cmd.p2, false);
  IdeFacts ide = FindIde(cmd.p4);
  // The redirection file's reader expands %ROOT% itself.
  std::string path = rt::CLIP(expandRoot(cmd.p3, "%ROOT%\\"));
  std::string section = rt::CLIP(cmd.p1), entry = rt::CLIP(cmd.p2);
  std::string value = rt::CLIP(rt::GETINI(section, entry, "", ide.redFile));
  // Present means one of the ";" items is the path (any case); a longer
  // path that merely starts with it is another folder.
  if (vxcl::listHoldsItem(value, path)) return;
  putIni(section, entry, value.empty() ? path : value + "; " + path, ide.redFile);
}

void Run::AddAccessoryMenu(const IdeFacts& ide) {
  const std::string& ini = ide.iniFile;
  auto menuEntry = [&](long i) {
    return rt::CLIP(rt::GETINI("User Menus", std::to_string(i), "", ini).substr(0, kMenuTextSize));
  };
  // Entries under the old accessory prefix move to the new one.
  for (long i = 1; i <= kLastMenuEntry; ++i) {
    std::string e = menuEntry(i);
    if (e.empty()) break;
    if (e.substr(0, 12) == "&Accessories" && !putIni("User Menus", std::to_string(i), "A&ccessories" + e.substr(12), ini))
      return;
  }
  std::string prefix = rt::CLIP(rt::GETINI("Zevrin", "Accessories", "A&ccessories", ini));
  std::string tag = rt::CLIP(cmd.p2);
  const std::string ending = "|" + rt::UPPER(tag);
  // The item's place: the entry that already has its tag, else the first free one.
  long place = 1;
  for (; place < kLastMenuEntry; ++place) {
    std::string e = rt::UPPER(menuEntry(place));
    if (e.empty() || (e.size() >= ending.size() && e.compare(e.size() - ending.size(), ending.size(), ending) == 0))
      break;
  }
  if (!putIni("User Menus", std::to_string(place), prefix + "/" + rt::CLIP(cmd.p1) + "|" + tag, ini)) return;
  if (!putIni("User Applications", tag, rt::CLIP(expandRoot(cmd.p3, ide.root)), ini)) return;

  // Help entries first, each group in text order.
  std::vector<std::string> HELPSTR, MENUSTR;
  for (long i = 1; i < kLastMenuEntry; ++i) {
    std::string e = menuEntry(i);
    if (e.empty()) break;
    (e.find("/Help/") != std::string::npos ? HELPSTR : MENUSTR).push_back(e);
  }
  std::sort(HELPSTR.begin(), HELPSTR.end());
  std::sort(MENUSTR.begin(), MENUSTR.end());
  long i = 1;
  for (const auto* list : {&HELPSTR, &MENUSTR})
    for (const std::string& e : *list)
      if (!putIni("User Menus", std::to_string(i++), e, ini)) return;
}

}  // namespace zevrin
