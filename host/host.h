#pragma once
// The string manager's host program lmsm: it loads LMSMB (which pulls in
// LMSMP, LMSMU and LMSMF), does what the procedure libraries leave to their
// host, and runs the exported procedures, from its application frame's menu
// or one at a time from the command line:
//
//   lmsm                                   the frame (on the desktop when there is a display)
//   lmsm --help | --version                what it can run; its version
//   lmsm help COMMAND, lmsm COMMAND --help what a command's arguments mean
//   lmsm [-q] [--data-folder DIR] COMMAND ARGUMENTS...
//                                          one procedure, headless, in the procedures' batch mode
//
// Options take their value as "--opt value" or "--opt=value", whatever the
// value looks like; "--" ends the options. The host's own
// files (the control, codes, labels, projects and file-list data files, its
// INI file and the import log) live in a per-user data folder: --data-folder,
// else LM_HOME, else $XDG_DATA_HOME/lingmark; the user's file names are taken
// from the folder the command was started in. A command ends with a line on
// the standard error saying what it read and wrote (-q: errors only).
//
// The exit status of a command is 0 when the procedure completed, 1 when it
// failed or was cancelled (the files it writes are left as they were), 2 for
// a command line it cannot read. Interrupted (Ctrl-C, TERM, HUP), it leaves
// the files as a failure does, says so, and ends by the signal (130 for
// Ctrl-C in a shell).

#include <string>
#include <vector>

#include "platform/rt/file.h"

namespace lm {

// One exported procedure the host can run: one line of hostProcedures().
struct HostProcedure {
  const char* command;   // the command-line name, e.g. "import-source"
  const char* usage;     // its arguments, e.g. "FILE --langfile LTF"
  const char* summary;   // one line for --help
  const char* details;   // for COMMAND --help: what the arguments mean, what is appended to or replaced
  const char* menuText;  // its item in the frame's Procedures menu; none for a command-line command
  // From the command line: does what a calling procedure does first with the
  // arguments, runs the procedure in batch mode and gives the exit status
  // (0 completed, 1 failed or cancelled). A misread argument list gives 2,
  // with the reason in `error`.
  int (*batch)(const std::vector<std::string>& args, std::string& error);
  // From the menu, on a thread of its own, interactively (null with no menu item).
  void (*interactive)();
};

// The procedures the host runs, in menu order.
const std::vector<HostProcedure>& hostProcedures();

// The host's duties before any procedure runs, on thread 1 after the
// libraries have loaded: the program folder and the form captions, LMSMB:INIT
// with the host's own error and INI managers, the preferences and the data
// files' names, then the interface language file G:LMSMLF into LMTrn.
void hostStart(const std::string& programFolder);
// At the end: LMSMB:KILL.
void hostStop();

// The whole program; gives the exit status.
int hostMain(int argc, char** argv);

// For the batch functions: a file name as the user gave it, made absolute
// against the folder the command was started in ("-" stays "-").
std::string userPath(const std::string& name);
// -q: only errors are written.
bool hostQuiet();
// A line on the standard error, unless -q.
void hostSay(const std::string& line);
// Has a procedure of this command shown a message box? In a batch run a
// box is a failure: the command fails, whatever the procedure answered.
bool hostAsked();

// A TRN made for the standard output is about to be copied there: an
// interrupt kept while it was made ends the command now, as one during the
// work; from here an interrupt says that part of the TRN went out.
void hostWritesStandardOutput();

// Why a source named on the command line cannot be read, or "" when it can:
// it must be a regular file this user may read. A FIFO or a device could
// keep a command waiting, or reading, for ever; a pipe is read only from the
// standard input ("-").
std::string unreadableSource(const std::string& path);

// A record file a command writes, which the command makes when it is not
// there. When the command fails, or is interrupted (Ctrl-C, TERM, HUP), the
// file it made goes again with its log and lock files, so that nothing new
// is left; only while it is still that file, no other process has it open,
// and nobody has committed a record to it. Whether the command made it is
// the record layer's word (rt::madeByLastOpen): a file another process made
// first, even a moment before the command's own making took its turn, was
// there, and is left to its rollback.
//
//   NewRecordFile made(file);        // its name set, before the command opens it
//   ... open ...  made.opened();     // from here an interruption takes it away
//   ... work, close ...  made.ended(status == 0);
class NewRecordFile {
 public:
  explicit NewRecordFile(rt::File& file);
  ~NewRecordFile();
  NewRecordFile(const NewRecordFile&) = delete;
  NewRecordFile& operator=(const NewRecordFile&) = delete;
  // Right after the command's first open of the file.
  void opened();
  // Nothing was at the name the runtime opens when the command started.
  bool isNew() const { return !wasThere_; }
  // The file is closed: when the command failed, the file it made goes.
  void ended(bool succeeded);

 private:
  rt::File& file_;
  bool wasThere_ = true;
  int slot_ = -1;
};

}  // namespace lm
