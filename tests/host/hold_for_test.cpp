// Preloaded (LD_PRELOAD) into lmsm by the tests that interrupt a write: it
// defines the hold the program calls at each named point of a write. With
// LM_TEST_HOLD="POINT:FD" it stops the program at POINT: it writes a byte to
// the descriptor FD and waits for one back, or for the descriptor's other end
// to close. Only the tests build this library; the programs never load it.
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <string_view>

extern "C" void lm_hold_for_test(const char* point) {
  const char* hold = ::getenv("LM_TEST_HOLD");
  if (!hold) return;
  std::string_view at(hold);
  auto colon = at.rfind(':');
  if (colon == std::string_view::npos || at.substr(0, colon) != point) return;
  int fd = ::atoi(hold + colon + 1);
  char byte = 0;
  if (::write(fd, &byte, 1) == 1) {
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
  }
}
