// The IDE set-up commands: USERMENU, INCLUDE, LIBSRC, RED and RUN.
#include <algorithm>

#include "idetools/vxcl/ddelink.h"
#include "idetools/vxcl/envvar.h"
#include "idetools/vxcl/iniwords.h"
#include "idetools/vxcl/textfile.h"
#include "idetools/vxcl/vxcl.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/run.h"
#include "platform/rt/string.h"
#include "platform/win/shell.h"

namespace vxcl {
namespace {

std::string replaceAll(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

std::string withoutAmpersands(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}

std::string quotedIfBlank(const std::string& text) {
  return text.find(' ') != std::string::npos ? "\"" + text + "\"" : text;
}

// The AppRef a user-menu entry "menu text|AppRef" runs: the part after its last "|".
std::string appRefOf(const std::string& entry) {
  std::size_t bar = entry.rfind('|');
  return bar == std::string::npos ? std::string() : rt::CLIP(entry.substr(bar + 1));
}

// Entries under the accessories' Help menu come first; the "&" that marks an
// accelerator may sit on any letter, so it does not count.
bool inHelpGroup(const std::string& entry) {
  return rt::UPPER(withoutAmpersands(entry)).find("ACCESSORIES/HELP/") != std::string::npos;
}

struct MenuEntry {
  std::string text, key;
};

// The whole list is read and written back in one step under the file's lock:
// renumbered entry by entry, a run killed half-way (or another run between
// two entries) would leave entries overwritten and never written back.
bool rewriteUserMenus(const CommandLine& cl, const std::string& menu, const std::string& appRef,
                      const std::string& commandLine, const std::string& params) {
  const std::string entry = menu + "|" + appRef;
  return rt::editINI(cl.ide.iniFile, [&](rt::IniEdit& ini) {
    std::vector<MenuEntry> groupA, groupB;
    bool replaced = false;
    // Every numbered entry is read, so that rewriting never overwrites one past the list.
    for (long n = 1;; ++n) {
      std::string text = ini.get("User Menus", std::to_string(n), "");
      if (rt::CLIP(text).empty()) break;
      if (rt::UPPER(appRefOf(text)) == rt::UPPER(appRef)) {
        text = entry;
        replaced = true;
      }
      (inHelpGroup(text) ? groupA : groupB).push_back({text, withoutAmpersands(text).substr(0, 100)});
    }
    if (!replaced) (inHelpGroup(entry) ? groupA : groupB).push_back({entry, withoutAmpersands(entry).substr(0, 100)});
    auto byKey = [](const MenuEntry& a, const MenuEntry& b) { return a.key < b.key; };
    std::stable_sort(groupA.begin(), groupA.end(), byKey);
    std::stable_sort(groupB.begin(), groupB.end(), byKey);
    long n = 0;
    for (const auto* group : {&groupA, &groupB})
      for (const MenuEntry& e : *group) ini.put("User Menus", std::to_string(++n), e.text);
    return ini.put("User Applications", appRef, quotedIfBlank(commandLine) + (params.empty() ? "" : " " + params));
  });
}

bool wroteIni(const std::string& caption) {
  if (rt::ERRORCODE() == 0) return true;
  rt::MESSAGE(T("The file could not be written:") + " " + rt::ERRORFILE() + "|" + rt::errorMessage(), T(caption),
              rt::ICON_Exclamation, rt::BUTTON_OK);
  return false;
}

}  // namespace

int commandUserMenu(CommandLine& cl) {
  // The version is the last token only past the three required parameters.
  cl.takeVersionAt(cl.count() >= 5 ? cl.count() : 0);
  const std::string appRef = rt::CLIP(cl.token(2));
  std::string menu = rt::CLIP(cl.token(3));
  const std::string commandLine = rt::CLIP(cl.token(4));
  std::string params;
  for (std::size_t n = 5; n <= cl.count(); ++n) params += (params.empty() ? "" : " ") + quotedIfBlank(cl.token(n));
  const bool sound = iniWordAllowed(appRef, false) && appRef.find('|') == std::string::npos && iniValueAllowed(menu) &&
                     iniValueAllowed(commandLine) && iniValueAllowed(params);
  if (appRef.empty() || menu.empty() || commandLine.empty() || !sound) {
    const std::string text = T("Command line paramters are: AppRef MenuDisplay CommandLine [Parm].  Found were:") +
                             "|   " + T("AppRef") + ": " + appRef + "|   " + T("MenuDisplay") + ": " + menu +
                             "|   " + T("CommandLine") + ": " + commandLine + "|   " + T("Parm") + ": " + params +
                             "|   " + T("Version") + ": " + cl.version;
    rt::MESSAGE(text, T("Incorrect Command Line"), rt::ICON_Exclamation, rt::BUTTON_OK);
    return Usage;
  }
  menu = replaceAll(replaceAll(menu, '+', ' '), '-', '/');
  params = replaceAll(params, '+', ' ');
  if (!findIde(cl)) return Failed;
  if (ideRunning(cl.ide.exeName) && !waitForClose(cl.ide.exeName, T("Add Accessories Item"))) return Failed;
  rt::clearError();
  rewriteUserMenus(cl, menu, appRef, commandLine, params);
  return wroteIni("Add Accessories Item") ? Done : Failed;
}

int commandInclude(CommandLine& cl) {
  const std::string templateFile = rt::CLIP(cl.token(2));
  const std::string includeFile = rt::CLIP(cl.token(3));
  // The name stands in single quotes on a line of its own: a quote or a line
  // break in it would write a broken template line.
  const bool sound = std::none_of(includeFile.begin(), includeFile.end(),
                                  [](unsigned char c) { return c == '\'' || c < ' '; });
  if (templateFile.empty() || includeFile.empty() || !sound) {
    rt::MESSAGE(T("The Include command should be INCLUDE TemplateFile IncludeFile."), T("Include Command Error"),
                rt::ICON_Exclamation, rt::BUTTON_OK);
    return Usage;
  }
  const std::string line = "#INCLUDE('" + includeFile + "')";
  // A missing template is not made: the read fails as it would without the lock.
  const bool written = rt::editTextFile(templateFile, [&](std::optional<std::string>& text) {
    if (!text) {
      rt::setError(rt::err::NoFile, templateFile);
      return false;
    }
    std::string last;
    for (const std::string& l : textLines(*text)) {
      if (l.find(line) != std::string::npos) return true;
      last = l;
    }
    const std::string eol = lineEnding(*text);
    if (!text->empty() && text->back() != '\n') *text += eol;
    if (!rt::CLIP(last).empty()) *text += eol;
    *text += line + eol;
    return true;
  });
  if (written) return Done;
  rt::MESSAGE(T("The template file could not be changed:") + " " + templateFile + "|" + fileProblem(templateFile),
              T("Include Command Error"), rt::ICON_Exclamation, rt::BUTTON_OK);
  return Failed;
}

int commandLibSrc(CommandLine& cl) {
  cl.takeVersionAt(3);
  if (!findIde(cl)) return Failed;
  const std::string path = rt::CLIP(cl.token(2));
  if (path.empty() || !iniValueAllowed(path)) {
    rt::MESSAGE(T("File parameter missing from command line"), T("Set ABC Library Directory"),
                rt::ICON_Exclamation, rt::BUTTON_OK);
    return Usage;
  }
  // A running IDE writes its own copy of the INI file back when it ends.
  if (ideRunning(cl.ide.exeName) && !waitForClose(cl.ide.exeName, T("Set ABC Library Directory"))) return Failed;
  rt::clearError();
  rt::PUTINI("Paths", "Libsrc", rt::UPPER(path), cl.ide.iniFile);
  if (!wroteIni("Set ABC Library Directory")) return Failed;
  if (cl.ide.exeName.empty()) return Done;
  rt::RUN(cl.ide.exeName);
  if (rt::ERRORCODE() == 0) return Done;
  rt::MESSAGE(T("Clarion could not be started:") + " " + cl.ide.exeName + "|" + rt::ERROR(),
              T("Set ABC Library Directory"), rt::ICON_Exclamation, rt::BUTTON_OK);
  return Failed;
}

int commandRed(CommandLine& cl) {
  cl.takeVersionAt(5);
  if (!findIde(cl)) return Failed;
  const std::string section = rt::CLIP(cl.token(2));
  const std::string entry = rt::CLIP(cl.token(3));
  const std::string path = rt::CLIP(cl.token(4));
  const bool sound = section.size() <= 80 && iniWordAllowed(section, true) && iniWordAllowed(entry, false) &&
                     path.find(';') == std::string::npos && iniValueAllowed(path);
  if (section.empty() || entry.empty() || path.empty() || !sound) {
    const std::string text = T("Redirection Command should be RED Section Entry Path Version.") + "|  " +
                             T("Actual Command:") + " " + cl.line + "|  " + T("Redirection File:") + " " +
                             cl.ide.redFile + "|  " + T("Version") + ": " + cl.version;
    rt::MESSAGE(text, T("Redirecton Command Error"), rt::ICON_Exclamation, rt::BUTTON_OK);
    return Usage;
  }
  rt::clearError();
  // The list is read and extended in one step, so that a path another run
  // adds meanwhile is not written over.
  rt::editINI(cl.ide.redFile, [&](rt::IniEdit& red) {
    const std::string old = rt::CLIP(red.get(section, entry, ""));
    if (!old.empty() && listHoldsItem(old, path)) return true;
    return red.put(section, entry, old.empty() ? path : old + ";" + path);
  });
  return wroteIni("Redirecton Command Error") ? Done : Failed;
}

int commandRun(CommandLine& cl) {
  std::string shown;
  for (std::size_t n = 2; n <= cl.count(); ++n)
    shown += (shown.empty() ? "" : " ") + quotedIfBlank(rt::CLIP(rt::LEFT(cl.token(n))));
  if (!fits("The Run command", shown, 256)) return Usage;
  const std::string program = rt::CLIP(rt::LEFT(cl.token(2)));
  if (program.empty()) {
    rt::MESSAGE(T("The Run command Should be RUN CommandLine.") + "|" + T("The Actuall Command is:") + " " + cl.line,
                T("Run Command Error"), rt::ICON_Exclamation, rt::BUTTON_OK);
    return Usage;
  }
  // The program and its arguments stay apart: nothing is read by a shell.
  std::string params;
  for (std::size_t n = 3; n <= cl.count(); ++n) {
    std::string p = rt::CLIP(rt::LEFT(cl.token(n)));
    params += (n > 3 ? " " : "") + (p.empty() || p.find(' ') != std::string::npos ? "\"" + p + "\"" : p);
  }
  const bool named = program.find_first_of("\\/") != std::string::npos || (program.size() > 1 && program[1] == ':');
  const std::string file = named ? rt::diskPath(program) : program;
  win::HINSTANCE r = win::ShellExecuteA(0, nullptr, file.c_str(), params.c_str(), nullptr, win::SW_SHOWNORMAL);
  if (r > 32) return Done;
  const std::string why = r == win::SE_ERR_NOASSOC ? T("Nothing here opens it.") : rt::errorText(static_cast<long>(r));
  rt::MESSAGE(T("The program could not be started:") + " " + program + "|" + why,
              T("Run Command Error"), rt::ICON_Exclamation, rt::BUTTON_OK);
  return Failed;
}

}  // namespace vxcl
