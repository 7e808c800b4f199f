#include "host/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <iterator>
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
#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/program.h"
#include "platform/rt/string.h"
#include "platform/rt/system.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "platform/win/chars.h"
#include "platform/win/newfile.h"
#include "platform/win/userfolder.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/browses/about.h"
#include "strmgr/procs/browses/lmsmb.h"
#include "strmgr/procs/browses/prob.h"
#include "strmgr/procs/processes/importlog.h"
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
               "  --opt=value          is the same as --opt value; a value is taken as one, whatever it looks like\n"
               "  --                   ends the options: what follows is the command's arguments\n"
               "  -                    a source read from the standard input, a TRN written to the standard output\n"
               "                       (/dev/stdout, /dev/stderr, /dev/fd/N are written as - is)\n"
               "  an option given twice, an option the command does not take and a word too many are refused\n"
               "\nexit status: 0 completed, 1 failed or cancelled (the files it writes are left as they were),\n"
               "2 bad command line; interrupted (Ctrl-C), the files are left as they were and it ends by the\n"
               "signal (130 in a shell), unless its work was already being written: then it completes\n");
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
  return win::xdgFolder("XDG_DATA_HOME", "/.local/share") + "/lingmark";
}

// The data files are SQLite databases, each made under a temporary name
// beside its own ("Filelist.tps.new-PID-N"), and SQLite opens a database
// only when its full path leaves room for its journal's suffix within 512
// characters. A data folder whose path does not is refused before anything
// is written, rather than failing each data file after the user's were: the
// reason, or "" when the path fits.
std::string dataFolderTooLong(const std::string& folder) {
  constexpr std::size_t kDatabasePath = 512 - 8;
  std::error_code ec;
  std::string real = std::filesystem::weakly_canonical(folder, ec).string();
  if (ec || real.empty()) real = folder;
  const std::size_t longest =
      real.size() + std::string("/Filelist.tps.new-").size() + std::to_string(::getpid()).size() + 4;
  if (longest <= kDatabasePath) return "";
  return "its path is " + std::to_string(real.size()) + " characters long; the data files need one of at most " +
         std::to_string(real.size() - (longest - kDatabasePath));
}

// ---- record files a command made ----
// The interruption's handler reads them, so a slot is filled before it is
// marked as holding a file, and what removes one makes only calls that are
// safe in a signal handler.

enum MadeState { MadeFree, MadeFilling, MadeHolding };
struct MadeFile {
  std::atomic<int> state{MadeFree};
  char path[PATH_MAX];
  struct stat made;  // the file as the command opened it
};
MadeFile madeFiles[4];

// `path` followed by `suffix` into `out`; false when it does not fit.
bool withSuffix(char* out, std::size_t size, const char* path, const char* suffix) {
  std::size_t a = std::strlen(path), b = std::strlen(suffix);
  if (a + b + 1 > size) return false;
  std::memcpy(out, path, a);
  std::memcpy(out + a, suffix, b + 1);
  return true;
}

// Has a process other than this one the file open? Looked for among the
// descriptors of every process this user may look into.
bool openElsewhere(const struct stat& file) {
  struct Entry {
    std::uint64_t ino;
    std::int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
  };
  int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return true;  // nobody can be seen: the file is kept
  const pid_t self = ::getpid();
  alignas(8) char procs[4096];
  alignas(8) char fds[4096];
  bool found = false;
  for (long n; !found && (n = ::syscall(SYS_getdents64, proc, procs, sizeof procs)) > 0;) {
    for (long at = 0; !found && at < n;) {
      const Entry* d = reinterpret_cast<const Entry*>(procs + at);
      at += d->reclen;
      long pid = 0;
      const char* c = d->name;
      for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
      if (*c || c == d->name || pid == self) continue;
      char where[64];
      if (!withSuffix(where, sizeof where, d->name, "/fd")) continue;
      int dir = ::openat(proc, where, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir < 0) continue;
      for (long m; !found && (m = ::syscall(SYS_getdents64, dir, fds, sizeof fds)) > 0;) {
        for (long fat = 0; !found && fat < m;) {
          const Entry* f = reinterpret_cast<const Entry*>(fds + fat);
          fat += f->reclen;
          struct stat st {};
          if (f->name[0] != '.' && ::fstatat(dir, f->name, &st, 0) == 0)
            found = st.st_dev == file.st_dev && st.st_ino == file.st_ino;
        }
      }
      ::close(dir);
    }
  }
  ::close(proc);
  return found;
}

std::uint32_t bigEndian(const unsigned char* b) {
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

// Does the write-ahead log at `wal` hold a committed transaction (a frame of
// its current run that ends one)? A command's own work is committed only
// when it succeeds, so one found was another process's.
bool logHoldsCommit(const char* wal) {
  int fd = ::open(wal, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno != ENOENT;
  unsigned char header[32], frame[24];
  bool commit = false;
  if (::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header)) {
    const off_t step = 24 + static_cast<off_t>(bigEndian(header + 8));
    for (off_t at = 32; ::pread(fd, frame, sizeof frame, at) == static_cast<ssize_t>(sizeof frame); at += step) {
      if (std::memcmp(frame + 8, header + 16, 8) != 0) break;  // a frame of an earlier run
      if (bigEndian(frame + 4) != 0) {
        commit = true;
        break;
      }
    }
  }
  ::close(fd);
  return commit;
}

// Takes away a file a command made, with its log, index and lock file,
// when it is still the file the command opened, unchanged, with no record
// committed to it and no other process holding it.
void removeMade(const MadeFile& m) {
  struct stat now {};
  if (::lstat(m.path, &now) != 0 || now.st_dev != m.made.st_dev || now.st_ino != m.made.st_ino ||
      now.st_size != m.made.st_size || now.st_mtim.tv_sec != m.made.st_mtim.tv_sec ||
      now.st_mtim.tv_nsec != m.made.st_mtim.tv_nsec)
    return;
  char beside[PATH_MAX + 16];
  if (!withSuffix(beside, sizeof beside, m.path, "-wal") || logHoldsCommit(beside) || openElsewhere(now)) return;
  struct stat lock {};
  if (withSuffix(beside, sizeof beside, m.path, "-lock") && ::lstat(beside, &lock) == 0 && openElsewhere(lock))
    return;
  ::unlink(m.path);
  for (const char* suffix : {"-wal", "-shm", "-journal", "-lock"})
    if (withSuffix(beside, sizeof beside, m.path, suffix)) ::unlink(beside);
}

// Ctrl-C (or a TERM, a HUP) ends a command as it would end it, after the new
// files it was building are removed: record files roll back by themselves,
// one the command made goes, and a target written beside its file is never
// renamed into place. Once the command makes its work stand (its last
// writes, inFinalWrites), the interrupt is kept for the command's end
// instead: undone there, it would leave a file half written or say
// "nothing was written" of a file that was. A closed standard output fails
// the writes to it instead of ending the program.
// The closing lines of an interrupted command, made before any signal can
// come: nothing written, or part of a TRN copied to the standard output.
char interruptedLines[2][200] = {"lmsm: interrupted; nothing was written\n", "lmsm: interrupted\n"};
std::atomic<int> interruptedSaying{0};
std::atomic<int> keptInterrupt{0};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

[[noreturn]] void endByInterrupt(int signal) {
  removeUnfinishedFiles();
  // The import's log says the line it had reached, not the last one logged.
  writeImportLineOnInterrupt();
  for (const MadeFile& m : madeFiles)
    if (m.state.load() == MadeHolding) removeMade(m);
  rt::removeLockFilesOnSignal();
  const char* line = interruptedLines[interruptedSaying.load()];
  [[maybe_unused]] ssize_t said = ::write(2, line, std::strlen(line));
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  ::_exit(128 + signal);
}

void interrupted(int signal) {
  if (inFinalWrites()) {
    int none = 0;
    keptInterrupt.compare_exchange_strong(none, signal);
    return;
  }
  endByInterrupt(signal);
}

void interruptsLeaveNoFiles(const char* command) {
  std::snprintf(interruptedLines[0], sizeof interruptedLines[0],
                "lmsm %s: interrupted; nothing was written (the files it writes are as they were)\n", command);
  std::snprintf(interruptedLines[1], sizeof interruptedLines[1],
                "lmsm %s: interrupted; part of the TRN was written to the output named (no file was replaced)\n",
                command);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, interrupted);
  std::signal(SIGPIPE, SIG_IGN);
}

// The command has ended with `status`; an interrupt kept while its work was
// made to stand ends it now: when the work failed, nothing was written and
// the command ends by the signal as one interrupted earlier; when it stands,
// the command says so and keeps its status.
int endKeptInterrupt(const char* command, int status) {
  finalWritesEnd();
  const int signal = keptInterrupt.load();
  if (signal == 0) return status;
  if (status != 0) endByInterrupt(signal);
  std::fprintf(stderr, "lmsm %s: interrupted as its work was being written; the work was completed\n", command);
  return status;
}

}  // namespace

void hostWritesStandardOutput() {
  finalWritesEnd();
  if (int signal = keptInterrupt.exchange(0)) endByInterrupt(signal);
  interruptedSaying = 1;
}

namespace {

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

std::string unreadableSource(const std::string& path) {
  auto cause = [](int code) {
    return code == EACCES || code == EPERM ? rt::errorText(rt::err::NoAccess) : std::string(std::strerror(code));
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? "no such file" : cause(errno);
  if (S_ISDIR(st.st_mode)) return "is a folder";
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
    return "not a regular file (a pipe is read from the standard input: give the source as -)";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return cause(errno);
  ::close(fd);
  return "";
}

NewRecordFile::NewRecordFile(rt::File& file) : file_(file) {
  struct stat st {};
  wasThere_ = ::lstat(rt::diskPath(file_.currentName()).c_str(), &st) == 0 || errno != ENOENT;
}

NewRecordFile::~NewRecordFile() {
  if (slot_ >= 0) madeFiles[slot_].state = MadeFree;
}

void NewRecordFile::opened() {
  rt::MadeFile made;
  struct stat st {};
  if (slot_ >= 0 || !rt::madeByLastOpen(file_, made) || made.disk.size() >= PATH_MAX ||
      ::lstat(made.disk.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != made.device ||
      st.st_ino != made.inode)
    return;
  for (int i = 0; i < static_cast<int>(std::size(madeFiles)); ++i) {
    int expected = MadeFree;
    if (!madeFiles[i].state.compare_exchange_strong(expected, MadeFilling)) continue;
    std::memcpy(madeFiles[i].path, made.disk.c_str(), made.disk.size() + 1);
    madeFiles[i].made = st;
    madeFiles[i].state = MadeHolding;
    slot_ = i;
    return;
  }
}

void NewRecordFile::ended(bool succeeded) {
  if (slot_ < 0) return;
  MadeFile& m = madeFiles[slot_];
  // Held while it is looked at, so that an interruption now leaves it be.
  m.state = MadeFilling;
  if (!succeeded) removeMade(m);
  m.state = MadeFree;
  slot_ = -1;
}

bool hostQuiet() { return quiet; }

void hostSay(const std::string& line) {
  // A name's line feed, return or zero byte is written escaped: one line is one line.
  if (!quiet) std::fprintf(stderr, "%s\n", win::escapeForLine(line).c_str());
}

bool hostAsked() { return batchBoxes && batchBoxes->shown > 0; }

int hostMain(int argc, char** argv) {
  std::error_code ec;
  startFolder = std::filesystem::current_path(ec).string();
  // A standard descriptor that is closed stays unusable: a file the command
  // opens would otherwise take its number, and the TRN meant for the
  // standard output, or a message, would be written into it.
  for (int fd : {0, 1, 2})
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      int spare = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
      if (spare >= 0 && spare != fd) ::close(spare);
    }
  // The options every command takes come out first; "--opt=value" is "--opt
  // value", a value is taken as one whatever it looks like, and "--" ends
  // the options: what follows it is the command's arguments.
  std::vector<std::string> args;
  std::string dataFolderArg;
  bool wantsHelp = false, dataFolderGiven = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::size_t eq = a.find('=');
    if (!optionsEnded && a.rfind("--", 0) == 0 && eq != std::string::npos && takesValue(a.substr(0, eq))) {
      args.push_back(a.substr(0, eq));
      args.push_back(a.substr(eq + 1));
    } else {
      optionsEnded = optionsEnded || a == "--";
      args.push_back(a);
    }
  }
  std::string refused;
  for (std::size_t i = 0; i < args.size();) {
    if (args[i] == "--") break;
    if (args[i] == "-q" || args[i] == "--quiet") {
      if (quiet) {
        refused = "the option -q (--quiet) is given twice";
        break;
      }
      quiet = true;
    } else if (args[i] == "--data-folder") {
      if (i + 1 >= args.size()) {
        refused = "the option --data-folder needs a folder";
      } else if (dataFolderGiven) {
        refused = "the option --data-folder is given twice";
      } else {
        dataFolderArg = args[i + 1];
        dataFolderGiven = true;
        args.erase(args.begin() + static_cast<long>(i));
      }
      if (!refused.empty()) break;
    } else if (takesValue(args[i])) {
      i += 2;  // the command's option and its value, whatever the value looks like
      continue;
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
  if (!refused.empty()) {
    std::fprintf(stderr, "lmsm: %s\n\n", refused.c_str());
    printHelp(stderr);
    return 2;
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
    std::fprintf(stderr, "lmsm: unknown command '%s'\n\n", win::escapeForLine(args[0]).c_str());
    printHelp(stderr);
    return 2;
  }
  std::string folder = programFolder(argv[0]);
  // The host's own files are made in its data folder, never beside the user's.
  const std::string data = dataFolder(dataFolderArg);
  auto enterDataFolder = [&] {
    if (std::string why = dataFolderTooLong(data); !why.empty()) {
      std::fprintf(stderr, "lmsm: cannot use the data folder %s: %s\n", win::escapeForLine(data).c_str(), why.c_str());
      return false;
    }
    // A folder named on the command line is made only in a folder that is
    // there: a mistyped path starts no data folder of its own.
    std::filesystem::path folderPath = std::filesystem::path(data).lexically_normal();
    if (!folderPath.has_filename()) folderPath = folderPath.parent_path();
    const std::filesystem::path parent = folderPath.parent_path();
    if (dataFolderGiven && !std::filesystem::is_directory(data, ec) && !std::filesystem::is_directory(parent, ec)) {
      std::fprintf(stderr, "lmsm: cannot use the data folder %s: the folder %s is not there\n",
                   win::escapeForLine(data).c_str(), win::escapeForLine(parent.string()).c_str());
      return false;
    }
    // Made name by name, through no link another user planted on the way.
    const int made = win::makeFolder(data);
    // A folder it cannot write to would fail the start's own files after
    // the command had already written the user's.
    if (made != 0 || ::chdir(data.c_str()) != 0 || ::access(".", W_OK) != 0) {
      std::fprintf(stderr, "lmsm: cannot use the data folder %s: %s\n", win::escapeForLine(data).c_str(),
                   win::fileErrorText(made ? made : errno).c_str());
      return false;
    }
    return true;
  };
  if (!args.empty()) {
    const HostProcedure* chosen = findCommand(args[0]);
    if (!chosen) {
      std::fprintf(stderr, "lmsm: unknown command '%s'\n\n", win::escapeForLine(args[0]).c_str());
      printHelp(stderr);
      return 2;
    }
    if (!enterDataFolder()) return 1;
    interruptsLeaveNoFiles(chosen->command);
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // A command of positional arguments alone takes those after "--" as
    // the others, and has no option before it; one with options of its own
    // reads the "--" itself.
    if (std::strstr(chosen->usage, "--") == nullptr) {
      auto end = std::find(rest.begin(), rest.end(), "--");
      for (auto a = rest.begin(); a != end; ++a)
        if (a->size() > 1 && (*a)[0] == '-') {
          std::fprintf(stderr, "lmsm %s: unknown option '%s'\nusage: lmsm %s %s\n", chosen->command,
                       win::escapeForLine(*a).c_str(), chosen->command, chosen->usage);
          return 2;
        }
      if (end != rest.end()) rest.erase(end);
    }
    // A procedure that needed a box has not run cleanly: the command fails.
    batchBoxes = std::make_shared<rt::StandardErrorResponder>("lmsm");
    rt::setResponder(batchBoxes);
    const int ended = rt::runProgram(argc, argv, lmsmbLibraries(), [&] {
      hostStart(folder);
      G_ISBATCH = 1;
      std::string error;
      int status = chosen->batch(rest, error);
      if (status == 0 && hostAsked()) status = 1;
      if (!error.empty()) std::fprintf(stderr, "lmsm %s: %s\n", chosen->command, win::escapeForLine(error).c_str());
      if (status == 2) std::fprintf(stderr, "usage: lmsm %s %s\n", chosen->command, chosen->usage);
      hostStop();
      // A file whose log the disk had no room to fold back as it closed
      // (the command's own closes, and those of its end) keeps its last
      // records in the log, committed: they stand, and are read from there
      // until a later close folds them in. The command's work is done; the
      // warning says where the records are (even with -q: it concerns the
      // disk, not the work).
      for (const std::string& unfolded : rt::takeUnfoldedLogs())
        std::fprintf(stderr, "lmsm %s: warning: %s\n", chosen->command, win::escapeForLine(unfolded).c_str());
      // A saved file's other hard links still name its old version: the
      // save stands, and the person learns that those names did not follow.
      for (const std::string& saved : win::takeOtherLinksKept())
        std::fprintf(stderr, "lmsm %s: warning: %s had other hard links: they keep the earlier contents\n",
                     chosen->command, win::escapeForLine(saved).c_str());
      return status;
    });
    return endKeptInterrupt(chosen->command, ended);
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
