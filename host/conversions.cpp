#include "host/conversions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cerrno>
#include <cstdio>

#include "host/host.h"
#include "platform/abc/equates.h"
#include "platform/rt/equates.h"
#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/win/chars.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/convert.h"
#include "strmgr/procs/processes/converters.h"
#include "strmgr/procs/processes/safewrite.h"

namespace lm {

namespace {

int status() { return GLOBALRESPONSE == abc::RequestCompleted ? 0 : 1; }

// Between `least` and `most` arguments; otherwise the reason goes to
// `error`: what is needed, or the first word too many.
bool argumentsAre(const std::vector<std::string>& args, std::size_t least, std::size_t most, std::string& error,
                  const char* what) {
  if (args.size() >= least && args.size() <= most) return true;
  error = args.size() > most ? "unexpected argument '" + args[most] + "'" : std::string("needs ") + what;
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

// A file name for a setting of 255 characters; false (with the reason) when it does not fit.
bool fits(const std::string& name, std::string& error) {
  if (name.size() <= 255) return true;
  error = "the file name is longer than 255 characters: " + name;
  return false;
}

// A source the command reads must be a regular file it may read: checked
// before anything is written; false with the reason in `error`.
bool readable(const std::string& given, const std::string& path, std::string& error) {
  std::string why = unreadableSource(path);
  if (why.empty()) return true;
  error = "cannot open " + given + ": " + why;
  return false;
}

// The same for a record file, under the name the runtime opens: one without
// an extension is looked for with the one it gets (".tps"), so that the
// file read is the file checked.
bool readable(const std::string& given, rt::File& f, const std::string& path, std::string& error) {
  const std::string opened = f.currentName();
  const std::string shown = opened.size() > path.size() && opened.compare(0, path.size(), path) == 0
                                ? given + opened.substr(path.size())
                                : given;
  return readable(shown, rt::diskPath(opened), error);
}

// What a conversion's closing line counts: entries added to a record file
// (with those a merge deleted from its source), entries written into a TRN
// group, or texts translated through the dictionary.
enum class Summary { Added, Merged, Written, Translated };

// A name as messages give it: "-" is the standard input or output.
std::string shownArg(const std::string& name, const char* stream) { return name == "-" ? stream : name; }

// The closing line of a completed conversion from `from` into `to`.
std::string summary(const std::string& from, const std::string& to, Summary kind) {
  const ConversionCounts& c = conversionCounts();
  auto n = [](long count, const char* what) { return std::to_string(count) + " " + what; };
  std::string line = from + " -> " + to + ": converted; " + n(c.Read, "read") + ", ";
  if (kind == Summary::Written) return line + n(c.Added, "written");
  if (kind == Summary::Translated)
    return line + n(c.Added, "translated") + ", " + n(c.Read - c.Added, "without a replacement in the dictionary");
  line += n(c.Added, "added") + ", " + n(c.Present, "already present") + ", " +
          n(c.Dropped, "dropped (a key read before)");
  if (kind == Summary::Merged) {
    line += ", " + n(c.Deleted, "deleted from ") + from;
    // What the target holds instead of the kept entries' replacements.
    const long other = c.Kept - c.KeptOverNone;
    if (c.Kept)
      line += ", " + n(c.Kept, "kept in ") + from + " (" + to +
              (c.KeptOverNone == 0 ? " holds another replacement)"
               : other == 0        ? " holds no replacement)"
                                   : " holds another replacement for " + std::to_string(other) +
                                         " and no replacement for " + std::to_string(c.KeptOverNone) + ")");
  }
  return line;
}

// Runs a conversion and says how it ended; a box it showed fails it.
// A TRN for the standard output is copied there before the command is said
// to be done: a copy that could not be written fails it.
int converted(const std::string& from, const std::string& to, Summary kind,
              void (*run)(const std::vector<std::string>&), const std::vector<std::string>& args,
              StdoutTarget* out = nullptr) {
  const std::string source = shownArg(from, "(standard input)"), target = shownArg(to, "(standard output)");
  {
    ProgressLine progress([&] { return source + " -> " + target + " ..."; });
    run(args);
  }
  int s = status() == 0 && !hostAsked() ? 0 : 1;
  if (out && !out->deliver(s == 0)) s = 1;
  if (s == 0) hostSay(summary(source, target, kind));
  return s;
}

// A record file the command writes, made here when it is not there (once
// its sources can be read), so that it goes again, with its side files, when
// the conversion fails or is interrupted (NewRecordFile). False, with the
// reason in `error` or shown by the open, when it cannot be made.
bool makeTarget(NewRecordFile& made, abc::RelationManager& relate) {
  if (made.isNew()) {
    if (relate.Open() != abc::Level_Benign) return false;
    relate.Close();
  }
  made.opened();
  return true;
}

bool makeTarget(NewRecordFile& made, rt::File& file, const std::string& given, std::string& error) {
  if (made.isNew()) {
    if (!rt::OPEN(file, rt::access::ReadWrite | rt::access::DenyNone)) {
      error = "cannot write " + given + ": " + rt::errorMessage();
      return false;
    }
    rt::CLOSE(file);
  }
  made.opened();
  return true;
}

// SOURCE TRN GROUP: a record file (named in `setting`) written as a TRN group by `run`.
int toTrn(const std::vector<std::string>& a, std::string& error, rt::String<255>& setting,
          void (*run)(const std::vector<std::string>&), const char* what) {
  if (!argumentsAre(a, 3, 3, error, what)) return 2;
  StdoutTarget trn(a[1]);
  if (!trn.error().empty()) return error = trn.error(), 1;
  std::string source = userPath(a[0]);
  if (!fits(source, error) || !fits(trn.path(), error)) return 2;
  setting = source, G_SOU = trn.path();
  if (!readable(a[0], &setting == &G_LANGFILE ? static_cast<rt::File&>(*LANGFILE) : *STRINGS, source, error))
    return 1;
  int s = converted(a[0], a[1], Summary::Written, run, a, &trn);
  if (!trn.error().empty()) error = trn.error();
  return s;
}

}  // namespace

// ---- standard input and output ----

namespace {

// Makes a scratch file in the data folder (the current one) for what goes
// through standard input or output: its path, or empty with the reason in
// `error`. An interrupted run removes it.
std::string scratch(win::ScratchFile& file, const char* stem, const char* shown, std::string& mark,
                    std::string& error) {
  if (int e = file.make(".", stem)) {
    error = std::string("cannot make the copy of the ") + shown + " in the data folder: " + win::fileErrorText(e);
    return {};
  }
  noteUnfinished(file.path());
  mark = file.mark();
  noteUnfinished(mark);
  showAs(file.path(), std::string("(") + shown + ")");
  return file.path();
}

void dropScratch(win::ScratchFile& file, const std::string& path, const std::string& mark) {
  if (path.empty()) return;
  file.remove();
  forgetUnfinished(path);
  forgetUnfinished(mark);
  forgetShown(path);
}

}  // namespace

StdinSource::StdinSource(const std::string& name) : path_(userPath(name)) {
  if (name != "-") return;
  temp_ = true;
  path_ = scratch(copy_, "lmsm-stdin.trn", "standard input", mark_, error_);
  if (path_.empty()) return;
  // Every byte is checked: a copy cut short by a full disk is no source.
  char buf[65536];
  int e = 0;
  for (;;) {
    const ssize_t n = ::read(0, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = std::string("cannot read the standard input: ") + win::fileErrorText(errno);
      break;
    }
    if ((e = win::writeFully(copy_.fd(), std::string_view(buf, static_cast<std::size_t>(n)))) != 0) {
      error_ = "cannot copy the standard input into the data folder: " + win::fileErrorText(e);
      break;
    }
  }
}

StdinSource::~StdinSource() {
  if (temp_) dropScratch(copy_, path_, mark_);
}

namespace {

// The descriptor an output's name stands for, or -1 for a file's name: "-"
// and /dev/stdout are 1, /dev/stderr 2, /dev/fd/N and /proc/self/fd/N are N.
// Such a name is the descriptor the shell opened, in the mode it opened it
// (appending for ">>", a pipe's end): never a name to follow, since the link
// under /proc names what the descriptor reached, not a file to replace.
int descriptorNamed(const std::string& name) {
  if (name == "-") return 1;
  const std::string path = std::filesystem::path(userPath(name)).lexically_normal().string();
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string& folder : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                    std::string("/proc/thread-self/fd/"), self}) {
    if (path.compare(0, folder.size(), folder) != 0) continue;
    const std::string number = path.substr(folder.size());
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(number);
  }
  return -1;
}

}  // namespace

StdoutTarget::StdoutTarget(const std::string& name) : path_(userPath(name)), fd_(descriptorNamed(name)) {
  if (fd_ < 0) return;
  temp_ = true;
  shown_ = fd_ == 1 && name == "-" ? std::string("the standard output") : name;
  path_ = scratch(copy_, "lmsm-stdout.trn", "standard output", mark_, error_);
}

StdoutTarget::~StdoutTarget() {
  if (temp_) dropScratch(copy_, path_, mark_);
}

bool StdoutTarget::deliver(bool completed) {
  if (!temp_ || path_.empty()) return true;
  if (completed) hostWritesStandardOutput();
  // The conversion wrote its TRN in the scratch file's place: that file,
  // never one a link leads to, is copied and removed afterwards.
  int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (completed) error_ = "cannot read the TRN made for the standard output: " + win::fileErrorText(errno);
    return !completed;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    copy_.adopt(fd);
    // Every byte is checked: a full disk, /dev/full or a closed standard
    // output fails the command with the system's words.
    char buf[65536];
    for (ssize_t n; completed && error_.empty();) {
      n = ::read(fd, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        error_ = "cannot read the TRN made for the standard output: " + win::fileErrorText(errno);
      } else if (int e = win::writeFully(fd_, std::string_view(buf, static_cast<std::size_t>(n)))) {
        error_ = "cannot write " + shown_ + ": " + win::fileErrorText(e);
      }
    }
    // A file or a disk behind the descriptor keeps what it was given.
    if (completed && error_.empty() && ::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF)
      error_ = "cannot write " + shown_ + ": " + win::fileErrorText(errno);
  }
  ::close(fd);
  return error_.empty();
}

ProgressLine::ProgressLine(std::function<std::string()> label) : label_(std::move(label)) {
  if (hostQuiet() || !::isatty(2)) return;
  thread_ = std::thread([this] {
    using namespace std::chrono;
    auto start = steady_clock::now();
    bool shown = false;
    while (!done_) {
      std::this_thread::sleep_for(milliseconds(100));
      if (done_ || steady_clock::now() - start < seconds(1)) continue;
      std::fprintf(stderr, "\r%s\033[K", win::escapeForLine(label_()).c_str());
      shown = true;
      std::this_thread::sleep_for(milliseconds(150));
    }
    if (shown) std::fprintf(stderr, "\r\033[K");
  });
}

ProgressLine::~ProgressLine() {
  done_ = true;
  if (thread_.joinable()) thread_.join();
}

// ---- the commands ----

int batchTypToStr(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 2, 2, error, "a language file and a string file")) return 2;
  std::string ltf = userPath(a[0]), str = userPath(a[1]);
  if (!fits(ltf, error) || !fits(str, error)) return 2;
  G_LANGFILE = ltf, G_STRINGS = str;
  if (!readable(a[0], *LANGFILE, ltf, error)) return 1;
  NewRecordFile made(*STRINGS);
  if (!makeTarget(made, *RELATE_STRINGS)) return 1;
  const int s = converted(a[0], a[1], Summary::Added, [](const std::vector<std::string>&) { PRO_TypTo("", "2"); }, a);
  made.ended(s == 0);
  return s;
}

int batchTypToTrn(const std::vector<std::string>& a, std::string& error) {
  return toTrn(a, error, G_LANGFILE, [](const std::vector<std::string>& args) { PRO_TypTo(args[2], "3"); },
               "a language file, a TRN file and a group name");
}

int batchStrToTyp(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 2, 2, error, "a string file and a language file")) return 2;
  std::string str = userPath(a[0]), ltf = userPath(a[1]);
  if (!fits(ltf, error) || !fits(str, error)) return 2;
  G_STRINGS = str, G_LANGFILE = ltf;
  if (!readable(a[0], *STRINGS, str, error)) return 1;
  NewRecordFile made(*LANGFILE);
  if (!makeTarget(made, *RELATE_LANGFILE)) return 1;
  const int s = converted(a[0], a[1], Summary::Added, [](const std::vector<std::string>&) { PRO_StrTo("", "1"); }, a);
  made.ended(s == 0);
  return s;
}

int batchStrToTrn(const std::vector<std::string>& a, std::string& error) {
  return toTrn(a, error, G_STRINGS, [](const std::vector<std::string>& args) { PRO_StrTo(args[2], "3"); },
               "a string file, a TRN file and a group name");
}

namespace {

// TRN TARGET [1|2] into a language file (kind "1") or a string file (kind "2").
int trnTo(const std::vector<std::string>& a, std::string& error, const char* kind, rt::String<255>& setting,
          const char* what) {
  if (!argumentsAre(a, 2, 3, error, what)) return 2;
  std::string type;
  if (!trnType(a, 2, type, error)) return 2;
  StdinSource trn(a[0]);
  if (!trn.error().empty()) return error = trn.error(), 1;
  std::string target = userPath(a[1]);
  if (!fits(target, error) || !fits(trn.path(), error)) return 2;
  if (!readable(a[0], trn.path(), error)) return 1;
  G_SOU = trn.path(), setting = target;
  // A target the command makes is made here, once the source can be read,
  // so that it goes again when the conversion fails or is interrupted.
  NewRecordFile made(kind[0] == '1' ? static_cast<rt::File&>(*LANGFILE) : static_cast<rt::File&>(*STRINGS));
  if (!makeTarget(made, kind[0] == '1' ? *RELATE_LANGFILE : *RELATE_STRINGS)) return 1;
  std::vector<std::string> args{type, kind};
  int s = converted(a[0], a[1], Summary::Added, [](const std::vector<std::string>& t) { PRO_GRPTO("", t[0], t[1]); }, args);
  made.ended(s == 0);
  return s;
}

}  // namespace

int batchTrnToTyp(const std::vector<std::string>& a, std::string& error) {
  return trnTo(a, error, "1", G_LANGFILE, "a TRN file, a language file and optionally the TRN type 1 or 2");
}

int batchTrnToStr(const std::vector<std::string>& a, std::string& error) {
  return trnTo(a, error, "2", G_STRINGS, "a TRN file, a string file and optionally the TRN type 1 or 2");
}

int batchTrnToTrn(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 4, 5, error,
                    "a TRN file, the translated TRN file, a language code, a dictionary and optionally the TRN type"))
    return 2;
  std::string type;
  if (!trnType(a, 4, type, error)) return 2;
  StdinSource source(a[0]);
  if (!source.error().empty()) return error = source.error(), 1;
  StdoutTarget target(a[1]);
  if (!target.error().empty()) return error = target.error(), 1;
  std::string dct = userPath(a[3]);
  if (!fits(source.path(), error) || !fits(target.path(), error) || !fits(dct, error)) return 2;
  G_SOU = source.path(), G_LANGUAGE = a[2], G_DCT = dct;
  if (!readable(a[0], source.path(), error) || !readable(a[3], *DICTFILE, dct, error)) return 1;
  std::vector<std::string> args{target.path(), type};
  int s = converted(a[0], a[1], Summary::Translated,
                    [](const std::vector<std::string>& t) { PRO_GRPTO(t[0], t[1], "3"); }, args, &target);
  if (!target.error().empty()) error = target.error();
  return s;
}

int batchMergeTyp(const std::vector<std::string>& args, std::string& error) {
  // The source's duplicates are deleted only when the command line asks.
  std::vector<std::string> a;
  bool removeDuplicates = false, optionsEnded = false;
  for (const auto& arg : args) {
    if (!optionsEnded && arg == "--remove-duplicates") {
      if (removeDuplicates) return error = "the option --remove-duplicates is given twice", 2;
      removeDuplicates = true;
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return error = "unknown option '" + arg + "'", 2;
    } else {
      a.push_back(arg);
    }
  }
  if (!argumentsAre(a, 2, 2, error, "a language file and the language file it merges into")) return 2;
  std::string ltf = userPath(a[0]), target = userPath(a[1]);
  if (!fits(ltf, error) || !fits(target, error)) return 2;
  G_LANGFILE = ltf;
  if (!readable(a[0], *LANGFILE, ltf, error)) return 1;
  TARGETLANGFILE_FILE targetFile;
  targetFile.Name = target;
  NewRecordFile made(targetFile);
  if (!makeTarget(made, targetFile, a[1], error)) return 1;
  TypToWork::BatchRemovesDuplicates = removeDuplicates;
  std::vector<std::string> t{target};
  int s = converted(a[0], a[1], removeDuplicates ? Summary::Merged : Summary::Added,
                    [](const std::vector<std::string>& x) { PRO_TypTo(x[0], "1"); }, t);
  TypToWork::BatchRemovesDuplicates = false;
  made.ended(s == 0);
  return s;
}

int batchMergeStr(const std::vector<std::string>& a, std::string& error) {
  if (!argumentsAre(a, 2, 2, error, "a string file and the string file it merges into")) return 2;
  std::string str = userPath(a[0]), target = userPath(a[1]);
  if (!fits(str, error) || !fits(target, error)) return 2;
  G_STRINGS = str;
  if (!readable(a[0], *STRINGS, str, error)) return 1;
  G_STRINGS = target;
  NewRecordFile made(*STRINGS);
  const bool madeOk = makeTarget(made, *RELATE_STRINGS);
  G_STRINGS = str;
  if (!madeOk) return 1;
  std::vector<std::string> t{target};
  const int s =
      converted(a[0], a[1], Summary::Added, [](const std::vector<std::string>& x) { PRO_StrTo(x[0], "2"); }, t);
  made.ended(s == 0);
  return s;
}

// ---- from the menu ----

void menuConvert() {
  PRO_CONVERT();
  if (GLOBALRESPONSE != abc::RequestCompleted) return;
  if (long t = PRO_EXEC(G_CONVERT))
    while (!rt::joinThread(t, std::chrono::seconds(1))) {
    }
}

}  // namespace lm
