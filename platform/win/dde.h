#pragma once
// DDE between programs: a service answers execute commands by name, a client
// talks to it. Each service is a Unix-domain socket in the per-user DDE folder
// (ddeFolder()), named after the service without regard to case; one
// connection is one conversation. The protocol is one line per request, each
// answered by one line:
//
//   client: CONNECT <topic>     service: ACK  (or NACK: the topic is refused)
//   client: EXECUTE <command>   service: ACK  (or NACK: the command failed)
//
// A command is the text the program sends ("[RegisterTemplateChain(...)]");
// it may not hold a line break or a NUL, so no command can end another.
//
// Client:
//   win::DdeClient c;
//   if (c.connect("ClarionWin", "", 1000) == win::DdeResult::Ok)
//     c.execute("[RegisterTemplateChain(\"a.tpl\",0)]", 1000);
//   c.close();
//
// Service (a test's stand-in, or a program that offers one):
//   win::DdeService s;
//   s.start("ClarionWin", [](const std::string& topic, const std::string& command) { return true; });
//   ...                         // answered on threads of its own until stop();
//                               // each conversation's thread is joined as it ends
//   s.stop();
//
// A service that is already answered by a live process cannot be started a
// second time; a socket left behind by a process that died is replaced.

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace win {

// The user's runtime folder (win::runtimeFolder(): $LM_HOME/dde when LM_HOME
// is set, else $XDG_RUNTIME_DIR/lingmark when that is the user's own, else
// userFolder()/dde), made 0700 on first use.
std::string ddeFolder();
// The socket a service answers on.
std::string ddeSocketPath(const std::string& service);

// The address of a Unix-domain socket at a path of any length: a path longer
// than the address holds (a deep per-user folder) is reached through a
// descriptor of its folder, kept open while the address lives.
class SocketAddress {
 public:
  explicit SocketAddress(const std::string& path);
  ~SocketAddress();
  SocketAddress(const SocketAddress&) = delete;
  SocketAddress& operator=(const SocketAddress&) = delete;
  // False when the socket's own name is too long, or its folder cannot be opened.
  bool ok() const { return ok_; }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
  socklen_t size() const { return sizeof addr_; }

 private:
  sockaddr_un addr_{};
  int folder_ = -1;
  bool ok_ = false;
};

enum class DdeResult {
  Ok,
  NoService,   // nobody answers under that name
  TimedOut,    // the service did not answer in time
  Refused,     // the service answered NACK
  Broken,      // the conversation ended (the service went away)
  BadCommand,  // a line break or NUL in the text, or no conversation open
};

class DdeClient {
 public:
  DdeClient() = default;
  ~DdeClient() { close(); }
  DdeClient(const DdeClient&) = delete;
  DdeClient& operator=(const DdeClient&) = delete;

  // Opens a conversation with the service; timeoutMs bounds the wait for its answer.
  DdeResult connect(const std::string& service, const std::string& topic, int timeoutMs);
  DdeResult execute(const std::string& command, int timeoutMs);
  void close();
  bool isOpen() const { return fd_ >= 0; }

 private:
  DdeResult request(const std::string& line, int timeoutMs);
  int fd_ = -1;
};

class DdeService {
 public:
  // Gives whether the command (or, with an empty command, the topic of a new
  // conversation) is accepted. Called on the service's threads.
  using Handler = std::function<bool(const std::string& topic, const std::string& command)>;

  DdeService() = default;
  ~DdeService() { stop(); }
  DdeService(const DdeService&) = delete;
  DdeService& operator=(const DdeService&) = delete;

  // False when another live process answers under that name or the socket
  // cannot be made (error says why).
  bool start(const std::string& service, Handler handler, std::string* error = nullptr);
  // Stops answering, ends the open conversations and removes the socket.
  void stop();
  bool running() const { return listenFd_ >= 0; }

 private:
  void acceptLoop();
  void serve(int fd);
  // Joins the conversations that have ended.
  void reap();

  Handler handler_;
  std::string path_;
  int listenFd_ = -1;
  // A conversation that ends writes a byte here, so that the accept loop
  // joins its thread at once: a thread left unjoined keeps its stack.
  int wakeRead_ = -1, wakeWrite_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mu_;
  std::map<std::thread::id, std::thread> conversations_;
  std::vector<std::thread::id> ended_;
};

}  // namespace win
