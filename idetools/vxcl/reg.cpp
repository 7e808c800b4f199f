// REG: registering template files with the running IDE through DDE.
#include <algorithm>
#include <csignal>
#include <iterator>

#include "idetools/vxcl/ddelink.h"
#include "idetools/vxcl/vxcl.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/rt/window.h"

namespace vxcl {
namespace {

void onInterrupt(int signal) { DDELINKCT::interrupted() = signal; }

// While it is alive, Ctrl-C, TERM and HUP only stop the wait for the IDE; when
// it ends, a signal that came is delivered as it would have been, so the
// program still ends by it, after the IDE's INI file was put back.
class InterruptsStopTheWait {
 public:
  InterruptsStopTheWait() {
    DDELINKCT::interrupted() = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) old_[i] = std::signal(kSignals[i], onInterrupt);
  }
  ~InterruptsStopTheWait() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) std::signal(kSignals[i], old_[i]);
    if (int s = DDELINKCT::interrupted().exchange(0)) std::raise(s);
  }
  InterruptsStopTheWait(const InterruptsStopTheWait&) = delete;
  InterruptsStopTheWait& operator=(const InterruptsStopTheWait&) = delete;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  void (*old_[std::size(kSignals)])(int);
};

// The file list is a field of this size in the command.
constexpr std::size_t kFileListLimit = 1024;

// A name goes into the command in double quotes: a quote or a bracket in it
// would end the name or the command early, and a line break the request.
bool sendable(const std::string& file) {
  for (unsigned char c : file)
    if (c == '"' || c == '[' || c == ']' || c < ' ') return false;
  return true;
}

// Shows "Please Wait..." while the link connects and sends; gives whether
// the IDE took the registration (a box says why not).
bool registerByDde(const std::string& program, const std::string& files) {
  enum { Message = 1, Files };
  std::string shown = files.substr(0, 255);
  rt::Window w(rt::WINDOW("Please Wait...").at(0, 0, 260, 40).center().icon(kWindowIcon).controls({
      rt::STRING(Message, "Registering Template").at(8, 6),
      rt::STRING(Files, "@s255").at(8, 20, 244).use(shown),
  }));
  w.OPEN();
  translator().TRANSLATE(&w);
  w.DISPLAY();
  DDELINKCT link;
  link.INIT(program);
  bool done = false;
  std::string why;
  if (!link.CONNECT()) {
    why = T("Clarion did not answer.") + (link.GETERRORCODE() ? "|" + link.GETERROR() : std::string());
  } else if (long code = link.REGISTERTEMPLATECHAIN(files, 0); code != 0) {
    why = T("Clarion did not take the command:") + " " + rt::errorText(code);
  } else {
    done = true;
  }
  link.CLOSE();
  w.CLOSE();
  // A Ctrl-C while waiting ends the program; no box holds it up.
  if (!done && !DDELINKCT::interrupted())
    rt::MESSAGE(T("The templates were not registered.") + "|" + why, T("VXCL Register Error"),
                rt::ICON_Exclamation, rt::BUTTON_OK);
  return done;
}

}  // namespace

int commandReg(CommandLine& cl) {
  cl.takeVersionAt(cl.count() >= 3 ? cl.count() : 0);
  int status = Done;
  std::string files;
  for (std::size_t n = 2; n <= cl.count(); ++n) {
    std::string file = rt::CLIP(cl.token(n));
    if (file.empty()) continue;
    if (!rt::EXISTS(file)) {
      rt::MESSAGE(translator().MERGE("Template file %1 does not exist.", file), T("VXCL Register Error"),
                  rt::ICON_Exclamation, rt::BUTTON_OK);
      status = Failed;
      continue;
    }
    if (!sendable(file)) {
      rt::MESSAGE(T("This file name cannot be sent to Clarion:") + " " + file, T("VXCL Register Error"),
                  rt::ICON_Exclamation, rt::BUTTON_OK);
      status = Failed;
      continue;
    }
    files += (files.empty() ? "\"" : " \"") + file + "\"";
  }
  if (!fits("The list of template files", files, kFileListLimit)) return Usage;
  if (!findIde(cl)) return Failed;
  if (files.empty()) return Failed;
  // The IDE would offer its pick list for each template; that is switched off
  // while they are registered and put back whatever happens: the file byte
  // for byte as it was when nobody changed it meanwhile, else the entry as it
  // was (one that was not there taken out again). An IDE without its INI file
  // has no pick list to switch off, and gets no file made for it.
  const std::string& ini = cl.ide.iniFile;
  const bool haveIni = rt::EXISTS(ini);
  bool hadSection = false;
  std::optional<std::string> autoPick;
  std::string before, after;  // the whole file before and after the switch
  InterruptsStopTheWait interrupts;
  // Each step reads and writes the whole file in one go under its lock, so
  // that what another run changes in the file meanwhile stays.
  const bool switched =
      haveIni && rt::editINI(ini, [&](rt::IniEdit& edit) {
        before = edit.text();
        for (const std::string& s : edit.sections()) hadSection = hadSection || rt::UPPER(s) == "ENVIRONMENT";
        for (const rt::IniEntry& e : hadSection ? edit.entries("Environment") : std::vector<rt::IniEntry>{})
          if (rt::UPPER(e.name) == "AUTOPICK") autoPick = e.value;
        if (!edit.put("Environment", "AutoPick", "off")) return false;
        after = edit.text();
        return true;
      });
  bool registered = registerByDde(cl.ide.exeName, files);
  if (switched)
    rt::editINI(ini, [&](rt::IniEdit& edit) {
      // Unchanged since the switch: the file as it was, byte for byte.
      if (edit.text() == after) {
        edit.replaceText(before);
        return true;
      }
      if (!edit.put("Environment", "AutoPick", autoPick)) return false;
      if (!hadSection) edit.deleteSection("Environment");
      return true;
    });
  return registered ? status : Failed;
}

}  // namespace vxcl
