// The commands that talk to the running IDE through its DDE service
// "ClarionWin": MENU waits until the IDE is closed before its INI file is
// rewritten, and TEMPLATE registers a template with it.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "idetools/zevrin/zevrin.h"
#include "platform/rt/clock.h"
#include "platform/rt/date.h"
#include "platform/rt/dde.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/run.h"
#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "platform/win/window.h"

namespace zevrin {
namespace {

constexpr const char* kService = "ClarionWin";
constexpr long kStartLimit = 3000;  // hundredths of a second the IDE gets to answer
constexpr int kPlainWarnings = 6;    // then the warning offers Cancel

bool ideAnswers() {
  long channel = rt::DDECLIENT(kService);
  if (channel) rt::DDECLOSE(channel);
  return channel != 0;
}

// A pause between two asks; a manual clock (tests) moves on by as much.
void pause() {
  constexpr std::chrono::milliseconds step(100);
  std::this_thread::sleep_for(step);
  if (rt::clock().manual()) rt::clock().advanceMs(step.count());
}

}  // namespace

void Run::menuCommand() {
  require({&cmd.p1, &cmd.p2, &cmd.p3, &cmd.p4});
  requireIniName(cmd.p2, false);  // the tag names the program's entry
  requireIniValue(cmd.p1);
  requireIniValue(cmd.p3);
  for (int asked = 1; ideAnswers(); ++asked) {
    const std::string text = "You MUST close Clarion in order to update the Accesories Menu! Close Clarion then Click Ok";
    if (asked <= kPlainWarnings) {
      rt::MESSAGE(text, "Installation Warning", rt::ICON_Exclamation, rt::BUTTON_OK);
      continue;
    }
    // Cancel is the default: a run with nobody to close the IDE ends instead of asking forever.
    long answer = rt::MESSAGE(text + ", or press Cancel to bypass this update.", "Installation Warning",
                              rt::ICON_Exclamation, rt::BUTTON_OK | rt::BUTTON_CANCEL, rt::BUTTON_CANCEL);
    if (answer == rt::BUTTON_CANCEL) ShowUsage();
  }
  IdeFacts ide = FindIde(cmd.p4);
  AddAccessoryMenu(ide);
}

void Run::RegisterTemplate() {
  require({&cmd.p1, &cmd.p2});
  IdeFacts ide = FindIde(cmd.p2);
  const std::string bin = ide.root + "Bin\\";
  std::string name = ide.exeName + ".dat";
  if (ide.version == "60" && !rt::EXISTS(bin + name)) {
    name = "C60PE.dat";
  } else if (ide.version == "55" && !rt::EXISTS(bin + name)) {
    name = rt::EXISTS(bin + "C55PE.dat") ? "C55PE.dat" : "Clarion5.dat";
  }
  // Busy spans the registration, so that one that hung or was killed is
  // noticed by the next run. An IDE without its INI file gets none made for
  // it, and a file nobody changed meanwhile is given back byte for byte.
  const bool haveIni = rt::EXISTS(ide.iniFile);
  const auto sections = haveIni ? rt::iniSections(ide.iniFile) : std::vector<std::string>{};
  const bool hadSection = std::any_of(sections.begin(), sections.end(),
                                      [](const std::string& s) { return rt::UPPER(s) == "ZEVRIN"; });
  bool marked = false;
  std::string before, after;  // the whole file before and after Busy was set
  if (haveIni && rt::CLIP(rt::GETINI("zevrin", "Busy", "", ide.iniFile)) != "Yes") {
    marked = rt::editINI(ide.iniFile, [&](rt::IniEdit& ini) {
      before = ini.text();
      if (!ini.put("zevrin", "Busy", "Yes")) return false;
      after = ini.text();
      return true;
    });
    if (!marked) writeErrorLine(runtimeError() + " (" + ide.iniFile + ")");
  } else if (haveIni && offerAllowed_) {
    templateOffer(bin, name);
  }
  offerAllowed_ = false;
  registerByDde(ide);
  if (!haveIni) return;
  // A section made only for Busy goes with it: the IDE's file ends as it was.
  if (!rt::editINI(ide.iniFile, [&](rt::IniEdit& ini) {
        if (marked && ini.text() == after) {
          ini.replaceText(before);
          return true;
        }
        if (!ini.put("zevrin", "Busy", std::nullopt)) return false;
        if (!hadSection && ini.entries("zevrin").empty()) ini.deleteSection("zevrin");
        return true;
      }))
    writeErrorLine(runtimeError() + " (" + ide.iniFile + ")");
}

// The registry file is set aside only when the user agrees, and the only copy
// is never deleted: the old ".bak" goes first, then the file is renamed.
void Run::templateOffer(const std::string& bin, const std::string& name) {
  long answer = rt::MESSAGE("Template registration failed the previous time.|This can sometimes be fixed by erasing " +
                                name + ".|Would you like to rename it to " + name + ".bak?",
                            "Template Registration", rt::ICON_Question, rt::BUTTON_YES | rt::BUTTON_NO);
  if (answer != rt::BUTTON_YES) return;
  const std::string file = bin + name, backup = bin + name + ".bak";
  if (!rt::EXISTS(file)) return;
  auto stopBox = [] { rt::STOP(std::to_string(rt::ERRORCODE()) + " " + rt::errorMessage()); };
  if (rt::EXISTS(backup) && !rt::REMOVE(backup)) {
    stopBox();
    return;
  }
  if (!rt::RENAME(file, backup)) stopBox();
}

void Run::registerByDde(const IdeFacts& ide) {
  std::string path = rt::CLIP(expandRoot(cmd.p1, ide.root));
  // The path goes into the command in double quotes: a quote or a bracket
  // would end the name or the command early, and a line break the request.
  for (unsigned char c : path) {
    if (c == '"' || c == '[' || c == ']' || c < ' ') {
      writeErrorLine(std::string(kErrorMark) + "\"" + path + "\" cannot be sent to Clarion.");
      return;
    }
  }
  enum { WaitText = 1, PathText };
  rt::Window wait(rt::WINDOW("Please Wait")
                      .at(std::nullopt, std::nullopt, 220, 40)
                      .center()
                      .controls({
                          rt::STRING(WaitText, "Running Clarion").at(8, 6, 204, 10),
                          rt::STRING(PathText, "@s255").at(8, 20, 204, 10).use(path),
                      }));
  wait.OPEN();
  wait.DISPLAY();
  win::SetWindowPos(win::FindWindowA(nullptr, "Please Wait"), win::HWND_TOPMOST, 0, 0, 0, 0,
                    win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_SHOWWINDOW);

  // An IDE that is running already takes the registration; one is started
  // only when none answers.
  long channel = rt::DDECLIENT(kService);
  if (!channel) {
    rt::RUN("\"" + ide.exeFile + "\" /n");
    // An IDE that could not be started will not answer: no point waiting.
    if (rt::ERRORCODE() != 0) {
      writeErrorLine(runtimeError() + " (" + ide.exeFile + ")");
      wait.CLOSE();
      return;
    }
    long start = rt::CLOCK();
    while (!(channel = rt::DDECLIENT(kService))) {
      long now = rt::CLOCK();
      if (now < start) start = now;  // past midnight
      if (now - start > kStartLimit) break;
      pause();
    }
  }
  wait.set(WaitText, rt::PROP_Text, "Registering Template");
  wait.DISPLAY();
  // Not registered is a failure the log and the exit status tell of.
  if (!channel) {
    writeErrorLine(runtimeError());
  } else {
    if (rt::DDEEXECUTE(channel, "[RegisterTemplateChain(\"" + path + "\",0)]") != 0) writeErrorLine(runtimeError());
    rt::DDECLOSE(channel);
  }
  wait.CLOSE();
}

}  // namespace zevrin
