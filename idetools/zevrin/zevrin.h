#pragma once
// Zevrin, the command runner: installers and build scripts call it to adjust
// an installed 4GL IDE (accessory menu items, redirection paths, template
// registration, environment variables) and to show, message or close other
// programs' windows by their titles.
//
//   zevrin WORD [P1 [P2 [P3 [P4]]]]      one command
//   zevrin INI [file [remove]]           the command lists of an INI file
//
//   zevrin::Run run;
//   int status = run.RunZevrinCommands({"BRINGTOFRONT", "Untitled - Notepad"});
//
// Every command leaves a line in Zevrin.log, in the per-user log folder
// (win::logFolder()). A command that cannot be carried out (an unknown word, a
// required parameter left blank) shows the usage box and ends the run by HALT
// with kUsage; a failed IDE discovery ends it by HALT with kFailed. A command
// that fails on its own (a window title not found, a program that would not
// start, a parameter longer than its field of 255 characters) writes an error
// line, and the run goes on: it then ends with kFailed, and a list file named
// for removal stays, as it does after the usage box.
//
// A log line waits for the log while another run writes to it (up to
// win::kLockWait), never for a log that is not a regular file (a FIFO). One
// that still cannot be written (what a full disk took of it is taken back; a
// read-only log is not written, by root either) is said on the standard
// error, and the run goes on; a run
// whose commands all succeeded then ends with kLogLost, so that no caller
// takes a missing line for a full success.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zevrin {

inline constexpr int kFailed = 1;  // some command failed (see the log)
inline constexpr int kUsage = 2;   // the usage box was shown
inline constexpr int kLogLost = 3; // the commands succeeded but a log line could not be written

// The command being run: its word and four parameters.
struct Command {
  std::string word, p1, p2, p3, p4;
};

// The IDE as discovery finds it from the version parameter.
struct IdeFacts {
  std::string version;         // the row of the version table ("60", "55", "5", "4", "20")
  std::string name, versionText, code;
  std::string editionSection, plainSection;
  std::string root;            // always ends in "\"
  std::string exeName, exeFile, iniFile, redFile;
};

// Finds the IDE of that version in WIN.INI. On failure shows its message
// and ends the run (HALT kFailed).
IdeFacts FindIde(std::string_view version);

// Replaces the first "\:root\" (any case, within the first 255 characters).
std::string expandRoot(std::string_view text, std::string_view replacement);

// One run of the program.
class Run {
 public:
  // args: the command line after the program's name. Gives the exit status.
  int RunZevrinCommands(const std::vector<std::string>& args);
  // Runs the current command.
  void ExecCommand();

  // The log: an ordinary line for the current command, or one with an error text.
  void WriteLogLine();
  void writeErrorLine(std::string_view error);
  // The usage box, the log line of an invalid command, and the end of the run.
  [[noreturn]] void ShowUsage();

  Command cmd;
  std::string logMessage;  // the message of ordinary lines (the environment command fills it)

 private:
  void appendLog(std::string_view message, bool fresh = false);
  // A word or parameter longer than its field of 255 characters is not cut
  // (a cut path names another folder): the command is not run, an error line
  // says why (false).
  bool fieldsFit();
  void windowCommand();
  void runProgram();
  void environmentCommand();
  void AddRedPath();
  void menuCommand();
  void AddAccessoryMenu(const IdeFacts& ide);
  void RegisterTemplate();
  void templateOffer(const std::string& bin, const std::string& name);
  void registerByDde(const IdeFacts& ide);
  // The usage box when any of the named parameters is blank.
  void require(std::initializer_list<const std::string*> params);
  // The usage box when the parameter cannot be an INI section (or entry) name.
  void requireIniName(const std::string& name, bool section);
  // The usage box when the parameter cannot be an INI value (a control character).
  void requireIniValue(const std::string& value);
  // PUTINI, with an error line when the file cannot be written.
  bool putIni(std::string_view section, std::string_view entry, std::optional<std::string_view> value,
              std::string_view file);

  bool offerAllowed_ = true;  // the failed-registration offer comes at most once a run
  bool failed_ = false;
  bool logLost_ = false;  // a log line could not be written
  // The exit status of a run that went to its end.
  int status() const { return failed_ ? kFailed : logLost_ ? kLogLost : 0; }
};

// A command-list INI file: how many command sections it has ([Zevrin]
// NumCommands; 0 or less: the single command of [Zevrin]), and the command
// of section number ([Zevrin1] ...; 0: [Zevrin]), its word upper-cased and
// each field whole (a field longer than 255 characters is refused when run).
long listLength(std::string_view file);
Command listCommand(std::string_view file, long number);

// The usage box's lines, one a line; with a word, only those that show it
// (empty when no command has that word).
std::string usageText(std::string_view word = {});

// Zevrin.log's place on this disk.
std::string logFile();

// How an error line starts, and the one for the runtime's last error.
inline constexpr const char* kErrorMark = "ERROR ********* ";
std::string runtimeError();

}  // namespace zevrin
