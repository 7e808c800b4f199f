#pragma once
// The import's breadcrumbs in its INI-form log: the key "Line" of one section
// names the source line the import has reached, so that after an interrupted
// run the log says where it stopped.
//
// The first value goes through PUTINI, the platform's writer, which refuses
// a read-only log (for every user, root included) and anything but a regular
// file. The file it wrote is then opened and checked once: a regular file
// with one link, not read-only, still the file at the name. Later values are
// written to that descriptor, in place (the value and what follows it in the
// file, one write, no sync), without the name being looked at again: a log
// made read-only or replaced meanwhile is the person's business, as with any
// open file, and the next import's open checks it again. A log that fails
// that check is written through PUTINI each time instead.
//
// A value is written at most once per interval (a person reading the log,
// or a run resumed from it, needs no more), and the line reached is always
// written when the import ends (close), however it ends, and on an interrupt
// (writeImportLineOnInterrupt). A killed run's log is behind by at most one
// interval. The clock is the runtime's, so that tests can hold it.
//
// A log that is refused is not written at all for the rest of the import;
// the refusal is handed to the caller once (takeRefusal) to say.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace lm {

class ImportLineLog {
 public:
  static constexpr std::int64_t DefaultIntervalMs = 100;

  ImportLineLog(std::string_view file, std::string_view section, std::string_view entry,
                std::int64_t intervalMs = DefaultIntervalMs)
      : file_(file), section_(section), entry_(entry), intervalMs_(intervalMs) {}
  ~ImportLineLog() { close(); }
  ImportLineLog(const ImportLineLog&) = delete;
  ImportLineLog& operator=(const ImportLineLog&) = delete;

  // The line reached: written when none was written yet or the interval
  // has passed since the last write.
  void put(long line);
  // Writes the line reached when the last value written is not it.
  void flush();
  // Why the log was not written, once, the first time it was refused; else empty.
  std::string takeRefusal();
  // Writes the line reached and ends the in-place writing; the next put
  // starts again through PUTINI.
  void close();

 private:
  friend void writeImportLineOnInterrupt() noexcept;
  void write(long line);
  bool openInPlace();
  void endInPlace();
  std::string file_, section_, entry_;
  std::int64_t intervalMs_;
  std::int64_t lastWriteMs_ = 0;
  bool anyWritten_ = false;
  std::atomic<long> reached_{0};   // the line put last
  std::atomic<long> written_{0};   // the line the log holds
  int fd_ = -1;
  long long valueAt_ = 0;          // byte offset of the value in the file
  std::string tail_;               // what follows the value: its line end and the rest of the file
  std::size_t valueSize_ = 0;      // the length of the value in the file
  bool refused_ = false;
  std::string refusal_;
};

// Writes the line reached of the log being written in place, when it is
// not written yet; for a handler of SIGINT and the like, so it does nothing
// a signal handler may not (no allocation, no lock).
void writeImportLineOnInterrupt() noexcept;

}  // namespace lm
