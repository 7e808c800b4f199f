#pragma once
// The import's breadcrumbs in its INI-form log: the key "Line" of one section
// is rewritten for every source line, so that after an interrupted run the log
// names the line where it stopped. The first write goes through PUTINI; later
// ones rewrite only the value and what follows it in the file, in place,
// with one write and no sync to disk: a stopped or crashed program leaves the
// last line written, and a long file costs no more than a write per line.
// A log that is read-only (for every user, root included) or cannot be
// written is not written at all for the rest of the import; the refusal is
// handed to the caller once (takeRefusal) to say.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace lm {

class ImportLineLog {
 public:
  ImportLineLog(std::string_view file, std::string_view section, std::string_view entry)
      : file_(file), section_(section), entry_(entry) {}
  ~ImportLineLog() { close(); }
  ImportLineLog(const ImportLineLog&) = delete;
  ImportLineLog& operator=(const ImportLineLog&) = delete;

  void put(long line);
  // Why the log was not written, once, the first time it was refused; else empty.
  std::string takeRefusal();
  // Ends the in-place writing; the next put starts again through PUTINI.
  void close();

 private:
  bool locate();
  bool mayWriteInPlace() const;
  std::string file_, section_, entry_;
  int fd_ = -1;
  long long valueAt_ = 0;  // byte offset of the value in the file
  std::string tail_;       // what follows the value: its line end and the rest of the file
  std::size_t written_ = 0;
  dev_t dev_ = 0;          // the file written in place
  ino_t ino_ = 0;
  bool refused_ = false;
  std::string refusal_;
};

}  // namespace lm
