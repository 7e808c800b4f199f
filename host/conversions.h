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

namespace lm {

// "-" on the command line: a source read from the standard input goes through
// a file in the host's data folder, and so does a TRN written to the
// standard output; other names are the user's files (made absolute).
class StdinSource {
 public:
  explicit StdinSource(const std::string& name);
  ~StdinSource();
  StdinSource(const StdinSource&) = delete;
  StdinSource& operator=(const StdinSource&) = delete;
  const std::string& path() const { return path_; }
  // The name for messages.
  std::string shown() const { return temp_ ? std::string("(standard input)") : path_; }

 private:
  std::string path_;
  bool temp_ = false;
};

class StdoutTarget {
 public:
  explicit StdoutTarget(const std::string& name);
  ~StdoutTarget();
  StdoutTarget(const StdoutTarget&) = delete;
  StdoutTarget& operator=(const StdoutTarget&) = delete;
  const std::string& path() const { return path_; }
  // Copies a completed target to the standard output.
  void deliver(bool completed);

 private:
  std::string path_;
  bool temp_ = false;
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
