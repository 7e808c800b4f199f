// Preloaded (LD_PRELOAD) into lmsm by the tests that interrupt a write: it
// defines the hold the program calls at each named point of a write. With
// LM_TEST_HOLD="POINT:FD[,POINT:FD...]" it stops the program at each POINT
// named: it writes a byte to that descriptor FD and waits for one back, or
// for the descriptor's other end to close. One point is the library's own,
// "folder-wait": the first time a turn on a folder (flock, not waiting) is
// refused because another has it, so a test knows the program is waiting
// for the folder. Only the tests build this library; the programs never load it.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

extern "C" void lm_hold_for_test(const char* point) {
  const char* hold = ::getenv("LM_TEST_HOLD");
  if (!hold) return;
  for (std::string_view rest(hold); !rest.empty();) {
    const auto comma = rest.find(',');
    const std::string_view entry = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const auto colon = entry.rfind(':');
    if (colon == std::string_view::npos || entry.substr(0, colon) != point) continue;
    int fd = 0;
    for (char c : entry.substr(colon + 1)) fd = fd * 10 + (c - '0');
    char byte = 0;
    if (::write(fd, &byte, 1) == 1) {
      while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
      }
    }
    return;
  }
}

extern "C" int flock(int fd, int operation) {
  using Flock = int (*)(int, int);
  static const Flock real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
  static bool told = false;
  const int result = real(fd, operation);
  if (result != 0 && errno == EWOULDBLOCK && (operation & LOCK_NB) && !told) {
    const int saved = errno;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      told = true;
      lm_hold_for_test("folder-wait");
    }
    errno = saved;
  }
  return result;
}
