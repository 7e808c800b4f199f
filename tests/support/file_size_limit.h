#pragma once
// While it lives, every write past `bytes` of a file fails with EFBIG, as a
// full disk fails a write (the part that fits is written first), on any
// machine: no small disk has to be mounted. SIGXFSZ is ignored meanwhile so
// that the write returns its error instead of ending the process. The limit
// is the whole process's: hold it only while no other thread writes files.
//
//   { FileSizeLimit room(4096); ... the write that runs out of room ... }

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstddef>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &oldAction_), 0);
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit_), 0);
    struct rlimit small = oldLimit_;
    small.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit oldLimit_ {};
  struct sigaction oldAction_ {};
};
