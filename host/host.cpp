#include "host/host.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/abc/equates.h"
#include "platform/abc/ini.h"
#include "platform/rt/equates.h"
#include "platform/rt/event.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/program.h"
#include "platform/rt/string.h"
#include "platform/rt/system.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/about.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/browses/prob.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/processes/safewrite.h"
#include "strmgr/procs/utilities/datapaths.h"
#include "strmgr/procs/utilities/filterwindow.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "strmgr/procs/utilities/preferences.h"
#include "translation/library.h"
#ifdef LM_HOST_DESKTOP
#include "platform/qt/desktop.h"
#endif

namespace lm {

namespace {

// The host's own managers: procedures report through its error manager and
// keep their window positions in its INI file.
VXTYPPICERRORCLASS hostErrors;
abc::IniClass hostIni;
constexpr const char* kHostIni = "LMSMHOST.INI";

std::string programFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path().string();
}

constexpr const char* kVersion = "lmsm (Lingmark string manager) 1.0";

std::string startFolder;
bool quiet = false;
std::shared_ptr<rt::StandardErrorResponder> batchBoxes;

void printHelp(std::FILE* out) {
  std::fprintf(out,
               "usage: lmsm                        the string manager's window (needs a display)\n"
               "       lmsm --help | --version     this text; the version\n"
               "       lmsm help COMMAND           what a command's arguments mean (also COMMAND --help)\n"
               "       lmsm [-q] [--data-folder DIR] COMMAND ARGUMENTS\n"
               "                                   runs one procedure headless, in batch mode\n"
               "\ncommands:\n");
  for (const HostProcedure& p : hostProcedures())
    std::fprintf(out, "  %s %s\n      %s\n", p.command, p.usage, p.summary);
  std::fprintf(out,
               "\noptions:\n"
               "  -q, --quiet          only errors on the standard error (no summary, warnings or progress)\n"
               "  --data-folder DIR    the folder of the host's own files (default: $LM_HOME, else\n"
               "                       $XDG_DATA_HOME/lingmark); the control record names the data files' folder\n"
               "  --opt=value          is the same as --opt value\n"
               "  -                    a source read from the standard input, a TRN written to the standard output\n"
               "\nexit status: 0 completed, 1 failed or cancelled (the files it writes are left as they were),\n"
               "2 bad command line\n");
}

void printCommandHelp(const HostProcedure& p) {
  std::printf("usage: lmsm %s %s\n\n%s\n\n%s\n", p.command, p.usage, p.summary, p.details);
}

const HostProcedure* findCommand(const std::string& name) {
  for (const HostProcedure& p : hostProcedures())
    if (name == p.command) return &p;
  return nullptr;
}

// The per-user data folder of the host's own files.
std::string dataFolder(const std::string& given) {
  if (!given.empty()) return userPath(given);
  if (const char* home = std::getenv("LM_HOME"); home && *home) return userPath(home);
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return std::string(data) + "/lingmark";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/lingmark";
}

// Ctrl-C (or a TERM, a HUP) ends a command as it would end it, after the new
// files it was building are removed: record files roll back by themselves,
// and a target written beside its file is never renamed into place. A
// closed standard output fails the writes to it instead of ending the program.
void interrupted(int signal) {
  removeUnfinishedFiles();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void interruptsLeaveNoFiles() {
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, interrupted);
  std::signal(SIGPIPE, SIG_IGN);
}

// Options that take a value, so that "--opt=value" can be split.
bool takesValue(const std::string& option) {
  return option == "--langfile" || option == "--strings" || option == "--data-folder";
}

#ifdef LM_HOST_DESKTOP
enum { FileMenu = 1, ExitItem, ProcedureMenu, HelpMenu, AboutItem, FirstProcedureItem = 100 };
// Posted to the frame's thread when a procedure started from the menu ended.
constexpr long EVENT_ProcedureEnded = rt::EVENT_User + 0xF0;

std::mutex endedMutex;
std::string endedText;

// The procedure on a thread of its own; when it ends, the frame's status
// line says how.
long startProcedure(const HostProcedure* p) {
  return rt::START([p](const std::vector<std::string>&) {
    G_ISBATCH = 0;
    GLOBALRESPONSE = 0;
    p->interactive();
    std::string name = p->menuText;
    name.erase(std::remove(name.begin(), name.end(), '&'), name.end());
    while (!name.empty() && name.back() == '.') name.pop_back();
    {
      std::lock_guard lock(endedMutex);
      endedText = name + (GLOBALRESPONSE == abc::RequestCompleted ? ": completed" : ": not completed");
    }
    rt::POST(EVENT_ProcedureEnded, 0, 1);
  });
}

// A window of the libraries on a thread of its own (the splash, About).
long startWindow(void (*procedure)()) {
  return rt::START([procedure](const std::vector<std::string>&) { procedure(); });
}

// What the project browse's "Merge" (event 402h) opens: the merging of
// translation files, as the menu offers it (the wizard when there is one).
const HostProcedure* mergeProcedure() {
  for (const char* command : {"convert", "merge-typ"})
    if (const HostProcedure* p = findCommand(command); p && p->interactive) return p;
  return nullptr;
}

// The application frame: File / Exit, one Procedures item per procedure,
// each started on a thread of its own, and Help / About; its status line
// says how the last procedure ended. The splash shows over it as it opens.
// Gives whether a restart was asked for.
bool runFrame() {
  // Large enough for the project browse and the file list, MDI children of 417 x 204.
  rt::Window frame{rt::APPLICATION("String Manager")
                       .at(0, 0, 460, 300)
                       .center()
                       .status({-1})
                       .menubar({rt::MENU(FileMenu, "&File", {rt::ITEM(ExitItem, "E&xit")}),
                                 rt::MENU(ProcedureMenu, "&Procedures", {}),
                                 rt::MENU(HelpMenu, "&Help", {rt::ITEM(AboutItem, "&About...")})})};
  const auto& procedures = hostProcedures();
  for (std::size_t i = 0; i < procedures.size(); ++i) {
    if (!procedures[i].interactive) continue;
    long feq = frame.CREATE(FirstProcedureItem + static_cast<long>(i), rt::CREATE_item, ProcedureMenu);
    frame.set(feq, rt::PROP_Text, procedures[i].menuText);
    frame.UNHIDE(feq);
  }
  std::vector<long> threads;
  frame.OPEN();
  threads.push_back(startWindow(UT_SPLASH));
  while (frame.ACCEPT()) {
    if (rt::EVENT() == EVENT_ProcedureEnded) {
      std::lock_guard lock(endedMutex);
      frame.set(0, rt::PROP_StatusText, endedText, 1);
      continue;
    }
    if (rt::EVENT() == EVENT_ProjectMerge) {
      if (const HostProcedure* p = mergeProcedure()) threads.push_back(startProcedure(p));
      continue;
    }
    if (rt::EVENT() != rt::EVENT_Accepted) continue;
    long feq = rt::FIELD();
    if (feq == ExitItem) break;
    if (feq == AboutItem) {
      threads.push_back(startWindow(ABOUTIRF));
      continue;
    }
    std::size_t i = static_cast<std::size_t>(feq - FirstProcedureItem);
    if (feq >= FirstProcedureItem && i < procedures.size()) threads.push_back(startProcedure(&procedures[i]));
  }
  frame.CLOSE();
  // The procedures still open are asked to close and waited for, those
  // started by others (a conversion the wizard chose) too.
  rt::closeDownOtherThreads();
  for (long t : threads) rt::POST(rt::EVENT_CloseDown, 0, t);
  for (long t : threads) rt::joinThread(t);
  return G_RESTART != 0;
}
#endif

}  // namespace

void hostStart(const std::string& programFolder) {
  G_PROGRAMPATH = programFolder;
  G_INSERTMESSAGE = "Record Will Be Added";
  G_CHANGEMESSAGE = "Record Will Be Changed";
  hostErrors.Init(LMTrn, 1);
  hostIni.Init(rt::PATH() + "\\" + kHostIni);  // by its full path: dialogs change the current folder
  LMSMB_INIT(&hostErrors, &hostIni);
  UT_GETPREFERENCES();
  UT_SETFILEPATHS();
  // Loading the libraries reset LMTrn; the interface file goes in now. A
  // missing file leaves the interface in English (and is not created).
  std::string lmsmlf = G_LMSMLF.clip();
  if (!lmsmlf.empty() && rt::EXISTS(lmsmlf)) LMTrn.INIT(lmsmlf, std::nullopt, 5);
}

void hostStop() { LMSMB_KILL(); }

std::string userPath(const std::string& name) {
  if (name.empty() || name == "-" || name[0] == '/') return name;
  return (startFolder.empty() ? std::string(".") : startFolder) + "/" + name;
}

bool hostQuiet() { return quiet; }

void hostSay(const std::string& line) {
  if (!quiet) std::fprintf(stderr, "%s\n", line.c_str());
}

bool hostAsked() { return batchBoxes && batchBoxes->shown > 0; }

int hostMain(int argc, char** argv) {
  std::error_code ec;
  startFolder = std::filesystem::current_path(ec).string();
  // The options every command takes come out first; "--opt=value" is "--opt value".
  std::vector<std::string> args;
  std::string dataFolderArg;
  bool wantsHelp = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::size_t eq = a.find('=');
    if (a.rfind("--", 0) == 0 && eq != std::string::npos && takesValue(a.substr(0, eq))) {
      args.push_back(a.substr(0, eq));
      args.push_back(a.substr(eq + 1));
    } else {
      args.push_back(a);
    }
  }
  for (std::size_t i = 0; i < args.size();) {
    if (args[i] == "-q" || args[i] == "--quiet") {
      quiet = true;
    } else if (args[i] == "--data-folder" && i + 1 < args.size()) {
      dataFolderArg = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i));
    } else if (args[i] == "--help" || args[i] == "-h") {
      wantsHelp = true;
    } else if (args[i] == "--version" && i == 0) {
      std::printf("%s\n", kVersion);
      return 0;
    } else {
      ++i;
      continue;
    }
    args.erase(args.begin() + static_cast<long>(i));
  }
  if (!args.empty() && args[0] == "help") {
    args.erase(args.begin());
    wantsHelp = true;
  }
  if (wantsHelp) {
    if (args.empty()) {
      printHelp(stdout);
      return 0;
    }
    if (const HostProcedure* p = findCommand(args[0])) {
      printCommandHelp(*p);
      return 0;
    }
    std::fprintf(stderr, "lmsm: unknown command '%s'\n\n", args[0].c_str());
    printHelp(stderr);
    return 2;
  }
  std::string folder = programFolder(argv[0]);
  // The host's own files are made in its data folder, never beside the user's.
  const std::string data = dataFolder(dataFolderArg);
  auto enterDataFolder = [&] {
    std::filesystem::create_directories(data, ec);
    // A folder it cannot write to would fail the start's own files after
    // the command had already written the user's.
    if (ec || ::chdir(data.c_str()) != 0 || ::access(".", W_OK) != 0) {
      std::fprintf(stderr, "lmsm: cannot use the data folder %s: %s\n", data.c_str(),
                   ec ? ec.message().c_str() : std::strerror(errno));
      return false;
    }
    return true;
  };
  if (!args.empty()) {
    const HostProcedure* chosen = findCommand(args[0]);
    if (!chosen) {
      std::fprintf(stderr, "lmsm: unknown command '%s'\n\n", args[0].c_str());
      printHelp(stderr);
      return 2;
    }
    if (!enterDataFolder()) return 1;
    interruptsLeaveNoFiles();
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // A procedure that needed a box has not run cleanly: the command fails.
    batchBoxes = std::make_shared<rt::StandardErrorResponder>("lmsm");
    rt::setResponder(batchBoxes);
    return rt::runProgram(argc, argv, lmsmbLibraries(), [&] {
      hostStart(folder);
      G_ISBATCH = 1;
      std::string error;
      int status = chosen->batch(rest, error);
      if (status == 0 && hostAsked()) status = 1;
      if (!error.empty()) std::fprintf(stderr, "lmsm %s: %s\n", chosen->command, error.c_str());
      if (status == 2) std::fprintf(stderr, "usage: lmsm %s %s\n", chosen->command, chosen->usage);
      hostStop();
      return status;
    });
  }
#ifdef LM_HOST_DESKTOP
  if (!qtui::desktopChosen()) {
    std::fprintf(stderr, "lmsm: no display for the window; give a command\n\n");
    printHelp(stderr);
    return 2;
  }
  if (!enterDataFolder()) return 1;
  bool restart = false;
  int code = qtui::runProgram(argc, argv, lmsmbLibraries(), [&] {
    hostStart(folder);
    restart = runFrame();
    hostStop();
    return 0;
  });
  if (restart) {
    ::execv("/proc/self/exe", argv);
    std::perror("lmsm: restart");
  }
  return code;
#else
  std::fprintf(stderr, "lmsm: no display for the window (this build has no desktop backend); give a command\n\n");
  printHelp(stderr);
  return 2;
#endif
}

}  // namespace lm
