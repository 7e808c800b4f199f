// The service side of the DDE line protocol: the input is what a client
// sends on one conversation. Whatever it is, the service answers each request
// it reads with one "ACK" or "NACK" line, ends the conversation when the
// client has said all it will (or at the first request it cannot take before
// a topic is accepted), and goes on answering new conversations.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "fuzz/support.h"
#include "platform/win/dde.h"

namespace {

// Topics and commands are accepted by a rule the input can steer: an even length.
win::DdeService& service() {
  static win::DdeService s;
  if (!s.running() && !s.start("FuzzService", [](const std::string& topic, const std::string& command) {
        return (command.empty() ? topic : command).size() % 2 == 0;
      }))
    fuzz::fail("the service does not start");
  return s;
}

int connectToService() {
  win::SocketAddress addr(win::ddeSocketPath("FuzzService"));
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!addr.ok() || fd < 0 || ::connect(fd, addr.get(), addr.size()) != 0) fuzz::fail("no conversation");
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  service();
  int fd = connectToService();
  std::string_view in = fuzz::text(data, size);
  // One request at a time, as a client sends them, none of the answers read
  // before all are sent; then the end of what this client says. A service
  // that ended the conversation early no longer takes the rest.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  fuzz::Parts requests(in);
  bool open = true;
  while (open && !requests.empty()) {
    bool last = requests.rest().find('\n') == std::string_view::npos;
    std::string line(requests.next());
    if (!last) line += '\n';
    for (std::size_t done = 0; open && done < line.size();) {
      pollfd p{fd, POLLOUT, 0};
      if (std::chrono::steady_clock::now() >= until) fuzz::fail("the service did not end the conversation");
      if (::poll(&p, 1, 100) <= 0) continue;
      ssize_t n = ::send(fd, line.data() + done, line.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) done += static_cast<std::size_t>(n);
      else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) open = false;
    }
  }
  ::shutdown(fd, SHUT_WR);

  std::string answers;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (std::chrono::steady_clock::now() >= until) fuzz::fail("the service did not end the conversation");
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;  // the end, or the service closed with input unread
    answers.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);

  // Whole answer lines only, at most one per line sent.
  std::size_t lines = 0;
  for (char c : in) lines += c == '\n';
  fuzz::Parts parts(answers);
  std::size_t count = 0;
  while (!parts.empty()) {
    std::string_view a = parts.next();
    fuzz::check(a == "ACK" || a == "NACK", "an answer other than ACK or NACK");
    ++count;
  }
  fuzz::check(answers.empty() || answers.back() == '\n', "an answer cut short");
  fuzz::check(count <= lines, "more answers than requests");
  return 0;
}
