// The frame of a run: the command line, the command lists of an INI file,
// the log and the usage box.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "idetools/zevrin/zevrin.h"
#include "platform/rt/date.h"
#include "platform/rt/error.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/picture.h"
#include "platform/rt/string.h"
#include "platform/win/chars.h"
#include "platform/win/lockedfile.h"
#include "platform/win/logfile.h"
#include "platform/win/userfolder.h"

namespace zevrin {
namespace {

constexpr std::size_t kParamSize = 255;
constexpr std::size_t kLogEntrySize = 1024;
constexpr const char* kDefaultList = "Zevrin.Ini";

std::string field(std::string_view s, std::size_t size) { return std::string(s.substr(0, size)); }

std::string arg(const std::vector<std::string>& args, std::size_t i) {
  return i < args.size() ? args[i] : std::string();
}

// The usage box: one line per command, then examples.
constexpr const char* kUsageLines[] = {
    "Zevrin version 2.12, by Vemranox: IDE set-up commands for installers",
    "",
    "To use:",
    "  Zevrin BRINGTOFRONT \"Program Title\"",
    "  Zevrin COMMENT \"Comment\"",
    "  Zevrin CLOSE \"Program Title\" Force",
    "  Zevrin ENV <Var> <Value>",
    "  Zevrin INI <ininame> REMOVE",
    "  Zevrin MENU \"Menu Item\" \"Tag\" \"Program Name\" <ClarionVersion>",
    "  Zevrin RED <Section> <Item> <Path> <ClarionVersion>",
    "  Zevrin RESETLOG ",
    "  Zevrin RUN \"Program Command Line\"",
    "  Zevrin SENDMESSAGE \"Program Title\" <WM_Message> <Param1> <Param2>",
    "  Zevrin TEMPLATE \"template.Tpl\" <ClarionVersion>",
    "",
    "Examples: ",
    "  Zevrin CLOSE \"Untitled - Notepad\" 0",
    "  Zevrin ENV PATH C:\\Tools\\Bin",
    "  Zevrin INI Setup.ini REMOVE",
    "  Zevrin MENU \"Tools/My Tool\" MYTOOL \"\\:root\\Bin\\MyTool.exe\" 60",
    "  Zevrin MENU \"Help/My Tool Help\" MYHELP \"\\:root\\Bin\\MyTool.chm\" 60",
    "  Zevrin RED Common *.tpl \"\\:root\\MyTemplates\" 60",
    "  Zevrin SENDMESSAGE \"Untitled - Notepad\" 16 0 0",
    "  Zevrin TEMPLATE \"\\:root\\MyTemplates\\MyChain.tpl\" 60",
};

}  // namespace

std::string usageText(std::string_view word) {
  std::string text, wanted = rt::UPPER(word);
  for (const char* line : kUsageLines) {
    std::string_view l(line);
    if (!wanted.empty() && l.rfind("  Zevrin " + wanted + " ", 0) != 0) continue;
    text += std::string(l) + "\n";
  }
  return text;
}

std::string logFile() { return win::logFolder() + "/Zevrin.log"; }

long listLength(std::string_view file) {
  return rt::toLong(rt::GETINI("Zevrin", "NumCommands", "0", file));
}

Command listCommand(std::string_view file, long number) {
  std::string section = number > 0 ? "Zevrin" + std::to_string(number) : "Zevrin";
  auto entry = [&](int i) { return rt::GETINI(section, "Command" + std::to_string(i), "", file); };
  // Words from a list are taken as the command line takes them.
  return Command{rt::UPPER(entry(1)), entry(2), entry(3), entry(4), entry(5)};
}

std::string runtimeError() { return kErrorMark + std::to_string(rt::ERRORCODE()) + ": " + rt::errorMessage(); }

int Run::RunZevrinCommands(const std::vector<std::string>& args) {
  cmd = Command{};
  cmd.word = rt::UPPER(arg(args, 0));
  if (rt::CLIP(cmd.word) != "INI") {
    cmd.p1 = arg(args, 1);
    cmd.p2 = arg(args, 2);
    cmd.p3 = arg(args, 3);
    cmd.p4 = arg(args, 4);
    if (fieldsFit()) ExecCommand();
    return status();
  }

  std::string named = rt::CLIP(arg(args, 1));
  std::string list = kDefaultList;
  bool remove = false;
  if (!named.empty()) {
    // A list file that is not there is a mistake, not a wish for the default list.
    if (!rt::EXISTS(named)) {
      // Said before the usage, which does not say what was wrong.
      std::fprintf(stderr, "zevrin: INI %s: the list file does not exist\n", win::escapeForLine(named).c_str());
      cmd.p1 = arg(args, 1);
      cmd.p2 = arg(args, 2);
      ShowUsage();
    }
    list = named;
    remove = rt::LOWER(rt::CLIP(arg(args, 2))) == "remove";
  }
  // A folder, a FIFO or a device holds no list: reading one would wait, or never end.
  if (std::string why = rt::whyNotAFile(list); !why.empty()) {
    cmd.p1 = list;
    writeErrorLine(std::string(kErrorMark) + list + " " + why);
    return status();
  }
  long n = listLength(list);
  for (long i = n > 0 ? 1 : 0; i <= std::max(n, 0L); ++i) {
    cmd = listCommand(list, i);
    if (fieldsFit()) ExecCommand();
  }
  // A list whose command failed stays, as one that showed the usage box
  // does: the set-up can be run again once what stopped it is mended.
  if (remove && !failed_ && !rt::REMOVE(list)) {
    writeErrorLine(runtimeError() + " (" + list + ")");
  }
  return status();
}

void Run::appendLog(std::string_view message, bool fresh) {
  std::string line = rt::CLIP(rt::FORMAT(rt::TODAY(), "@D2")) + " - " + rt::CLIP(rt::FORMAT(rt::CLOCK(), "@T3"));
  for (const std::string* p : {&cmd.word, &cmd.p1, &cmd.p2, &cmd.p3}) line += " " + rt::CLIP(*p);
  line += " " + rt::CLIP(message);
  // A line feed, a return or a zero byte in a parameter or a name stays in
  // this one line, escaped, and cannot make a line of the caller's choosing.
  line = field(win::escapeForLine(line), kLogEntrySize) + "\r\n";
  const std::string path = logFile();
  // Runs at once take turns: each waits for the log while another writes its
  // line, and RESETLOG empties it only once it is its turn.
  const char* why = nullptr;
  int err = 0;
  const int fd = win::openLogToAppend(path, err, why);
  if (fd >= 0) {
    err = win::lockOpenFile(fd);
    if (err == 0 && fresh && ::ftruncate(fd, 0) != 0) err = errno;
    // A line the disk takes only part of is taken back while the turn is
    // still ours: the next run's line must not be joined to a torn one.
    const off_t length = err == 0 ? ::lseek(fd, 0, SEEK_END) : -1;
    if (err == 0 && length < 0) err = errno;
    for (std::string_view rest = line; err == 0 && !rest.empty();) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
      else if (n == 0) err = ENOSPC;
      else if (errno != EINTR) err = errno;
    }
    if (err != 0 && length >= 0) {
      while (::ftruncate(fd, length) != 0 && errno == EINTR) {
      }
    }
    ::close(fd);
  }
  if (err == 0) return;
  // The command still runs; whoever started the run learns that its log misses this line.
  logLost_ = true;
  std::fprintf(stderr, "zevrin: %s: this line could not be written to the log: %s\n  %s\n",
               win::escapeForLine(path).c_str(),
               why ? why : err == EWOULDBLOCK ? "another program kept it busy" : std::strerror(err),
               line.substr(0, line.size() - 2).c_str());
}

bool Run::fieldsFit() {
  bool fit = true;
  for (std::string* p : {&cmd.word, &cmd.p1, &cmd.p2, &cmd.p3, &cmd.p4}) {
    if (p->size() <= kParamSize) continue;
    *p = field(*p, kParamSize);  // as the log line shows it
    fit = false;
  }
  if (!fit)
    writeErrorLine(std::string(kErrorMark) + "A parameter is longer than " + std::to_string(kParamSize) +
                   " characters; the command was not run.");
  return fit;
}

void Run::WriteLogLine() { appendLog(logMessage); }

void Run::writeErrorLine(std::string_view error) {
  failed_ = true;
  appendLog(error);
  // Whoever ran it from a shell learns why it failed without the log.
  std::fprintf(stderr, "zevrin: %s %s: %s\n", win::escapeForLine(rt::CLIP(cmd.word)).c_str(),
               win::escapeForLine(rt::CLIP(cmd.p1)).c_str(), win::escapeForLine(error).c_str());
}

void Run::ShowUsage() {
  std::string text;
  for (const char* line : kUsageLines) text += std::string(text.empty() ? "" : "|") + line;
  rt::MESSAGE(text, "Zevrin", std::nullopt, rt::BUTTON_OK);
  std::string said = "Your Command was| Zevrin " + rt::CLIP(cmd.word);
  for (const std::string* p : {&cmd.p1, &cmd.p2, &cmd.p3}) said += " " + rt::CLIP(*p);
  rt::MESSAGE(said, "Zevrin", std::nullopt, rt::BUTTON_OK);
  cmd.word = "Invalid Command - " + cmd.word;
  WriteLogLine();
  rt::HALT(kUsage);
}

}  // namespace zevrin
