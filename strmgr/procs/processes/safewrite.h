#pragma once
// What the import and the conversions do so that a failed command leaves the
// user's files as they were: every write is checked, and the first failure
// stops the work; record files written in STREAM mode are then rolled back
// instead of flushed, and a text target is built under a new name beside it
// and moved over it only once it is complete.
//
//   WriteCheck check;
//   TextTarget trn;
//   if (!trn.begin(G_SOU.clip())) return abc::Level_Fatal;   // G_SOU now names the new file
//   ... check.written(rt::ADD(*SOURCEFILE), trn.path()) ...
//   ... close SOURCEFILE ...
//   if (check.failed()) trn.abandon(); else check.written(trn.commit(), trn.path());
//   check.report();                                             // the box, once, when something failed

#include <string>
#include <string_view>

#include "platform/rt/file.h"
#include "platform/win/newfile.h"
#include "strmgr/data/datamanagers.h"

namespace lm {

class WriteCheck {
 public:
  // Notes a failed write (`ok` false) of the file named `path`, with the
  // runtime's error in force as the reason; gives ok.
  bool written(bool ok, std::string_view path);
  // The same for a record file: its name as it was opened.
  bool written(bool ok, rt::File& f);
  // A TRYINSERT through an access manager: a duplicate key is no failure.
  bool inserted(long level, rt::File& f);
  // Ends the STREAM of a file: FLUSH when all went well, else its writes are
  // dropped. Gives whether nothing failed. The FLUSH makes the work stand
  // (finalWritesBegin, below)...
  bool finish(rt::File& f) { return end(f, true); }
  // ... unless the file is the new one a TextTarget builds beside its
  // target, which stands only once it is moved into place.
  bool finishBeside(rt::File& f) { return end(f, false); }
  // The work stopped on an error already reported (a source it could not
  // read): nothing of it is kept, and no further box is shown.
  void stop() {
    if (!failed()) path_ = "?", reported_ = true;
  }
  bool failed() const { return !path_.empty(); }
  // The first failure, "Could not write PATH: REASON"; empty when none.
  std::string text() const;
  // Shows the failure once (the batch run prints it and fails).
  void report();

 private:
  bool end(rt::File& f, bool stands);

  std::string path_, reason_;
  bool reported_ = false;
};

// Refuses (with a box naming the path) an input that is not there; gives
// whether it is there.
bool inputThere(std::string_view path);

// The new files being built now (text targets, and whatever a caller adds):
// an interrupted program removes them with removeUnfinishedFiles, which is
// safe in a signal handler. A few at a time are kept.
void noteUnfinished(const std::string& path);
void forgetUnfinished(const std::string& path);
void removeUnfinishedFiles();

// An interrupt (Ctrl-C, TERM, HUP) ends a command at once only while what it
// wrote can still be undone: a STREAM not flushed, a new file not moved into
// place. A writer calls finalWritesBegin() just before the write that makes
// its work stand (a FLUSH, a TRN moved over its target); from then on the
// host keeps an interrupt for the command's end instead of ending the
// program half-way through, and the command's words and status say what
// became of its work. finalWritesEnd() goes back (the host, once a TRN made
// for the standard output is in its scratch file); inFinalWrites() is safe
// in a signal handler.
void finalWritesBegin();
void finalWritesEnd();
bool inFinalWrites();

// Stops the program at the named point of a write when a test's library,
// preloaded, defines the hold (tests/host/hold_for_test.cpp); in the
// programs as built nothing defines it, and nothing happens.
void holdForTest(const char* point);

// The name a message gives a file of the program's own that stands for one
// of the person's (a new file beside a target, a copy of the standard
// input): showAs(path, "(standard input)"); shownName gives the path itself
// for any other file. A file name without its folder is known too.
void showAs(const std::string& path, const std::string& shown);
void forgetShown(const std::string& path);
std::string shownName(std::string_view path);

// A text file that a conversion writes in place of what is there, through
// the platform's writer of a person's file (win::NewFile).
class TextTarget {
 public:
  TextTarget() = default;
  ~TextTarget() { abandon(); }
  TextTarget(const TextTarget&) = delete;
  TextTarget& operator=(const TextTarget&) = delete;

  // Makes the new file beside `target` (its link followed); gives false, with
  // the reason in a box, when the target is not a regular file, is
  // read-only, or no file can be made in its folder.
  bool begin(std::string_view target);
  // The new file's name, for SOURCEFILE.
  const std::string& building() const { return temp_; }
  // The target as the user named it.
  const std::string& path() const { return target_; }
  // Writes the new file to the disk and moves it over the target, keeping
  // the target's mode and group.
  bool commit();
  // Removes the new file; the target stays as it was.
  void abandon();

 private:
  void forgetNames();

  std::string target_, final_, temp_, mark_;
  win::NewFile file_;
};

}  // namespace lm
