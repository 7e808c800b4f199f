#pragma once
// The host's commands for the conversions between the translation file
// formats: each names the source and target files as the translation-file
// wizard leaves them and runs the converter the dispatcher would start. The
// menu offers the wizard instead (menuConvert).

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/newfile.h"

namespace lm {

// "-" on the command line: a source read from the standard input goes through
// a copy in the host's data folder, and so does a TRN written to the
// standard output (or to the descriptor that /dev/stdout, /dev/stderr,
// /dev/fd/N or /proc/self/fd/N names, written as "-" is); other names are
// the user's files (made absolute). The
// copies are private scratch files (win::ScratchFile): made where nothing
// stands, under names nobody can foresee, readable by their owner alone,
// removed only while they are what this run made; a killed run's are
// removed by the next run's, by their maker's mark. Messages name them
// "(standard input)" and "(standard output)".
class StdinSource {
 public:
  explicit StdinSource(const std::string& name);
  ~StdinSource();
  StdinSource(const StdinSource&) = delete;
  StdinSource& operator=(const StdinSource&) = delete;
  const std::string& path() const { return path_; }
  // The name for messages.
  std::string shown() const { return temp_ ? std::string("(standard input)") : path_; }
  // Why the standard input could not be copied (a full disk, say); empty
  // when it was, or when the source is a file.
  const std::string& error() const { return error_; }

 private:
  std::string path_, mark_, error_;
  bool temp_ = false;
  win::ScratchFile copy_;
};

class StdoutTarget {
 public:
  explicit StdoutTarget(const std::string& name);
  ~StdoutTarget();
  StdoutTarget(const StdoutTarget&) = delete;
  StdoutTarget& operator=(const StdoutTarget&) = delete;
  const std::string& path() const { return path_; }
  // Why the copy could not be made; empty when it was, or when the target
  // is a file.
  const std::string& error() const { return error_; }
  // Copies a completed target to its descriptor; false, with the reason in
  // error(), when it could not be written whole.
  bool deliver(bool completed);

 private:
  std::string path_, mark_, error_, shown_;
  int fd_ = -1;  // the descriptor written, or -1 for a file
  bool temp_ = false;
  win::ScratchFile copy_;
};

// Shows "LABEL" on the standard error, rewritten in place, while the work
// lasts longer than a second, when the standard error is a terminal and the
// command is not quiet.
class ProgressLine {
 public:
  explicit ProgressLine(std::function<std::string()> label);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
  std::function<std::string()> label_;
};

int batchTypToStr(const std::vector<std::string>& args, std::string& error);
int batchTypToTrn(const std::vector<std::string>& args, std::string& error);
int batchStrToTyp(const std::vector<std::string>& args, std::string& error);
int batchStrToTrn(const std::vector<std::string>& args, std::string& error);
int batchTrnToTyp(const std::vector<std::string>& args, std::string& error);
int batchTrnToStr(const std::vector<std::string>& args, std::string& error);
int batchTrnToTrn(const std::vector<std::string>& args, std::string& error);
int batchMergeTyp(const std::vector<std::string>& args, std::string& error);
int batchMergeStr(const std::vector<std::string>& args, std::string& error);

// The translation-file wizard; when it completed, the conversion it chose
// runs on a thread of its own, which this one waits for.
void menuConvert();

}  // namespace lm
