/*
 * Carries DDE over Unix-domain sockets in the per-user folder. A client connects to the socket
 * named after the service, sends one CONNECT line and then EXECUTE lines, and waits a bounded time
 * for each ACK or NACK. A service's accept thread polls both its listening socket and a wake pipe,
 * and starts one serving thread per connection, registered in conversations_ under mu_. A
 * conversation that ends puts its thread id in ended_ and writes to the pipe, so the accept loop
 * joins it. stop() joins the accept thread, then every conversation still open, and removes the
 * socket.
 */
#include "platform/win/dde.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/win/userfolder.h"

namespace win {
namespace {

// A request or an answer longer than this is not a DDE command.
constexpr std::size_t kMaxLine = 64 * 1024;

// The string is built with an explicit length of 3 so that the NUL is among the characters
// searched for; a plain literal would end at it.
bool lineSafe(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }

// Service names match without case; anything but letters, digits, '.', '-'
// and '_' is spelled as hexadecimal so that no name reaches another folder.
std::string socketName(const std::string& service) {
  // Example: "Clarion Win" gives "clarion%20win.dde", the blank (0x20) spelled "%20". '%' and '/'
  // are escaped too, so no escaped name equals a literal one.
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : service) {
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + ".dde";
}

// Gives a connected descriptor or -1. addr lives through connect, so a /proc path it built through
// its folder's descriptor still resolves.
int connectTo(const std::string& path) {
  SocketAddress addr(path);
  if (!addr.ok()) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, addr.get(), addr.size()) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL makes a peer that has gone give EPIPE rather than SIGPIPE, which would end the
    // process. A send of 0 bytes counts as failure so the loop cannot spin.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

enum class Read { Line, Closed, TimedOut, TooLong };

// Reads one line (without its "\n") within timeoutMs.
Read readLine(int fd, std::string& pending, std::string& line, int timeoutMs) {
  // The deadline is fixed once, so retries after EINTR or an empty poll do not lengthen the wait.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::size_t nl = pending.find('\n');
    if (nl != std::string::npos) {
      line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      return Read::Line;
    }
    // Only checked when no newline is buffered, so a complete line is still returned first.
    if (pending.size() > kMaxLine) return Read::TooLong;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Read::TimedOut;
    // The remaining time, for example 700 ms of a 1000 ms timeout after 300 ms have passed.
    int wait = static_cast<int>(left.count());
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, wait);
    if (r < 0 && errno != EINTR) return Read::Closed;
    // A poll that timed out or was interrupted goes back to the deadline check.
    if (r <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Read::Closed;
    pending.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string ddeFolder() { return runtimeFolder(); }

std::string ddeSocketPath(const std::string& service) { return ddeFolder() + "/" + socketName(service); }

SocketAddress::SocketAddress(const std::string& path) {
  addr_.sun_family = AF_UNIX;
  std::string reach = path;
  // The path plus its terminating NUL must fit sun_path. Otherwise the folder is opened and the
  // name is reached as "/proc/self/fd/7/clarionwin.dde" for folder descriptor 7. A path with no
  // slash uses ".", and one whose only slash is first uses "/".
  if (path.size() >= sizeof addr_.sun_path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) return;
    reach = "/proc/self/fd/" + std::to_string(folder_) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (reach.size() >= sizeof addr_.sun_path) return;
  }
  // addr_ starts zeroed and reach is shorter than sun_path, so the copied path stays
  // NUL-terminated.
  std::memcpy(addr_.sun_path, reach.data(), reach.size());
  ok_ = true;
}

SocketAddress::~SocketAddress() {
  if (folder_ >= 0) ::close(folder_);
}

// ---- client ----

DdeResult DdeClient::connect(const std::string& service, const std::string& topic, int timeoutMs) {
  // Any earlier conversation is ended first.
  close();
  if (!lineSafe(topic)) return DdeResult::BadCommand;
  fd_ = connectTo(ddeSocketPath(service));
  if (fd_ < 0) return DdeResult::NoService;
  DdeResult r = request("CONNECT " + topic, timeoutMs);
  if (r != DdeResult::Ok) close();
  // A service that accepts the connection but drops it without answering is reported as not there.
  return r == DdeResult::Broken ? DdeResult::NoService : r;
}

DdeResult DdeClient::execute(const std::string& command, int timeoutMs) {
  if (fd_ < 0 || !lineSafe(command) || command.size() > kMaxLine) return DdeResult::BadCommand;
  return request("EXECUTE " + command, timeoutMs);
}

DdeResult DdeClient::request(const std::string& line, int timeoutMs) {
  if (!sendAll(fd_, line + "\n")) return DdeResult::Broken;
  std::string pending, answer;
  // A negative timeout becomes 0; the request is still sent, but readLine then gives TimedOut at
  // once.
  switch (readLine(fd_, pending, answer, timeoutMs < 0 ? 0 : timeoutMs)) {
    case Read::Line:
      // Any answer other than exactly "ACK" counts as Refused.
      return answer == "ACK" ? DdeResult::Ok : DdeResult::Refused;
    case Read::TimedOut:
      return DdeResult::TimedOut;
    default:
      return DdeResult::Broken;
  }
}

void DdeClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ---- service ----

bool DdeService::start(const std::string& service, Handler handler, std::string* error) {
  stop();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string path = ddeSocketPath(service);
  SocketAddress addr(path);
  if (!addr.ok()) return fail("the socket's path cannot be reached: " + path);
  // Only a live listener accepts a connection. A socket file that refuses one was left by an ended
  // process, so it is unlinked below.
  if (int other = connectTo(path); other >= 0) {
    ::close(other);
    return fail("another program answers as " + service);
  }
  ::unlink(path.c_str());  // left behind by a process that ended
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::strerror(errno));
  if (::bind(fd, addr.get(), addr.size()) != 0 || ::listen(fd, 16) != 0) {
    std::string why = std::strerror(errno);
    ::close(fd);
    return fail(why);
  }
  int wake[2];
  // Non-blocking, so reap's drain loop ends once the pipe is empty and serve's one-byte write
  // never waits.
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::string why = std::strerror(errno);
    ::close(fd);
    return fail(why);
  }
  // Every field acceptLoop and serve read is set before the thread starts.
  handler_ = std::move(handler);
  path_ = path;
  listenFd_ = fd;
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  stopping_ = false;
  acceptThread_ = std::thread([this] { acceptLoop(); });
  return true;
}

void DdeService::stop() {
  if (listenFd_ < 0) return;
  stopping_ = true;
  // The accept thread is joined before the swap, so no conversation can be registered after it.
  if (acceptThread_.joinable()) acceptThread_.join();
  // The conversations still open see the stop within their next wait.
  std::map<std::thread::id, std::thread> open;
  {
    std::lock_guard lock(mu_);
    open.swap(conversations_);
    ended_.clear();
  }
  // Joined without mu_ held, because each ending serve takes mu_.
  for (auto& [id, t] : open) t.join();
  ::close(listenFd_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
  ::unlink(path_.c_str());
  listenFd_ = wakeRead_ = wakeWrite_ = -1;
}

void DdeService::reap() {
  char drain[64];
  // Drained before ended_ is read, so an end signalled after this point wakes the loop again.
  while (::read(wakeRead_, drain, sizeof drain) > 0) {
  }
  std::vector<std::thread> done;
  {
    std::lock_guard lock(mu_);
    for (auto id : ended_) {
      auto it = conversations_.find(id);
      if (it == conversations_.end()) continue;
      done.push_back(std::move(it->second));
      conversations_.erase(it);
    }
    ended_.clear();
  }
  // Joined outside the lock: an ending serve holds mu_ until it returns, so joining it under mu_
  // would wait for ever.
  for (auto& t : done) t.join();
}

void DdeService::acceptLoop() {
  while (!stopping_) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // The 100 ms limit lets stopping_ be seen promptly.
    if (::poll(p, 2, 100) <= 0) continue;
    if (p[1].revents) reap();
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Registered before it can end, so that its end finds it.
    std::lock_guard lock(mu_);
    // Created under mu_, so serve cannot record its end before its thread is in conversations_;
    // otherwise reap would skip it.
    std::thread t([this, fd] { serve(fd); });
    conversations_.emplace(t.get_id(), std::move(t));
  }
}

// Reads requests and writes answers side by side: a client may send several
// requests before it reads an answer, and a service that waited on writing
// an answer while the client waited on sending the next request would keep
// both for ever. The conversation ends when the client has said all it will
// (or refused a topic was answered) and every answer is out, or on stop().
void DdeService::serve(int fd) {
  std::string in, out, topic;
  bool connected = false, refused = false, heardAll = false;
  while (!stopping_) {
    for (std::size_t nl; !refused && (nl = in.find('\n')) != std::string::npos;) {
      std::string line = in.substr(0, nl);
      in.erase(0, nl + 1);
      bool ok = false;
      // rfind(prefix, 0) == 0 tests for a prefix. A second CONNECT, an EXECUTE before CONNECT, or
      // any other line is answered NACK.
      if (!connected && line.rfind("CONNECT ", 0) == 0) {
        topic = line.substr(8);
        // The handler gets an empty command when it is asked about a topic.
        ok = connected = handler_(topic, std::string());
      } else if (connected && line.rfind("EXECUTE ", 0) == 0) {
        ok = handler_(topic, line.substr(8));
      }
      out += ok ? "ACK\n" : "NACK\n";
      // Once a line is answered without an open conversation, no further line is handled. The
      // answers already queued are sent, then the conversation ends.
      refused = !connected;
    }
    // A line longer than any request ends the conversation unanswered.
    bool reading = !refused && !heardAll && in.size() <= kMaxLine;
    if (!reading && out.empty()) break;
    // Answers the client does not take keep further requests waiting.
    pollfd p{fd, static_cast<short>((reading && out.size() <= kMaxLine ? POLLIN : 0) | (out.empty() ? 0 : POLLOUT)), 0};
    int r = ::poll(&p, 1, 100);
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    if (p.revents & (POLLERR | POLLNVAL)) break;
    // POLLHUP also leads to a send, which either flushes out or ends the loop with an error.
    if (!out.empty() && (p.revents & (POLLOUT | POLLHUP))) {
      ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
      if (n > 0) out.erase(0, static_cast<std::size_t>(n));
    }
    // p.events is checked because POLLHUP is reported even when POLLIN was not asked for.
    if ((p.events & POLLIN) && (p.revents & (POLLIN | POLLHUP))) {
      char buf[4096];
      ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      // The client has shut its side; answers still queued go out before the loop ends.
      if (n == 0) heardAll = true;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
      if (n > 0) in.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  std::lock_guard lock(mu_);
  // The id is recorded before the wake byte, and under mu_, so the reap it triggers finds it.
  ended_.push_back(std::this_thread::get_id());
  char one = 1;
  // A full pipe already has the accept loop's attention.
  [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &one, 1);
}

}  // namespace win
