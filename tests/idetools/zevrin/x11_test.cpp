// The window commands against another program's window on an X server
// (a virtual one started for the test), with the test standing in for the
// window manager: it keeps _NET_CLIENT_LIST and reads the requests sent to it.

#ifdef LM_ZEVRIN_X11

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "idetools/zevrin/zevrin_fixture.h"
#include "platform/win/x11window.h"
#include "support/wait_until.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

pid_t spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

class X11Commands : public ZevrinTest {
 protected:
  void SetUp() override {
    ZevrinTest::SetUp();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "320x240x24"},
                    &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    // Its display number comes once it is up, however long a busy machine
    // takes; one that cannot start ends, and the pipe with it.
    const int limit = static_cast<int>(kWaitLimit.count());
    while (server_ && poll(&p, 1, limit) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) GTEST_SKIP() << "no virtual X server could start (Xvfb)";
    display_ = ":" + number;
    wm_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(wm_, nullptr);
    provider_ = win::addWindowProvider(win::x11WindowProvider(display_), win::kX11WindowRank);
  }
  void TearDown() override {
    if (provider_) win::removeWindowProvider(provider_);
    if (wm_) XCloseDisplay(wm_);
    for (pid_t pid : {child_, server_})
      if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    ZevrinTest::TearDown();
  }

  Atom atom(const char* name) { return XInternAtom(wm_, name, False); }
  void setText(Window w, Atom property, Atom type, const std::string& text) {
    XChangeProperty(wm_, w, property, type, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
  }
  // A mapped window of another program (the child) that the manager lists.
  Window clientWindow(const std::string& utf8Title) {
    Window root = DefaultRootWindow(wm_);
    XSelectInput(wm_, root, SubstructureNotifyMask);
    Window w = XCreateSimpleWindow(wm_, root, 0, 0, 50, 50, 0, 0, 0);
    setText(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), utf8Title);
    child_ = spawn({"sleep", "60"});
    long pid = child_;
    XChangeProperty(wm_, w, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    long list = static_cast<long>(w);
    XChangeProperty(wm_, root, atom("_NET_CLIENT_LIST"), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&list), 1);
    XMapWindow(wm_, w);
    XSync(wm_, False);
    XEvent e;
    while (XPending(wm_)) XNextEvent(wm_, &e);
    return w;
  }
  // The requests that reached the manager since the last call: the message
  // types and the window each names.
  std::vector<std::pair<std::string, Window>> requests() {
    std::vector<std::pair<std::string, Window>> out;
    XSync(wm_, False);
    XEvent e;
    while (XPending(wm_)) {
      XNextEvent(wm_, &e);
      if (e.type != ClientMessage) continue;
      char* name = XGetAtomName(wm_, e.xclient.message_type);
      out.emplace_back(name, e.xclient.window);
      XFree(name);
    }
    return out;
  }
  bool childEndedByForce() {
    int status = 0;
    if (!waitUntil([&] { return waitpid(child_, &status, WNOHANG) == child_; })) return false;
    child_ = 0;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  std::string display_;
  Display* wm_ = nullptr;
  pid_t server_ = 0, child_ = 0;
  int provider_ = 0;
};

TEST_F(X11Commands, EachCommandReachesTheWindowManager) {
  // The title in the code page; the window names itself in UTF-8.
  Window w = clientWindow("Caf\xC3\xA9 Target");
  const std::string title = "Caf\xE9 Target";

  EXPECT_EQ(zevrin({"BRINGTOFRONT", title}), 0);
  EXPECT_EQ(requests(), (std::vector<std::pair<std::string, Window>>{{"WM_CHANGE_STATE", w},
                                                                     {"_NET_ACTIVE_WINDOW", w}}));
  EXPECT_EQ(zevrin({"SHOWWINDOW", title, "0"}), 0);
  XWindowAttributes a;
  XGetWindowAttributes(wm_, w, &a);
  EXPECT_EQ(a.map_state, IsUnmapped);
  EXPECT_EQ(zevrin({"SENDMESSAGE", title, "16", "0", "0"}), 0);
  EXPECT_EQ(zevrin({"CLOSE", title, "0"}), 0);
  EXPECT_EQ(requests(), (std::vector<std::pair<std::string, Window>>{{"_NET_CLOSE_WINDOW", w},
                                                                     {"_NET_CLOSE_WINDOW", w}}));

  // A process number from another host names no process here.
  setText(w, XA_WM_CLIENT_MACHINE, XA_STRING, "elsewhere.example");
  XSync(wm_, False);
  EXPECT_EQ(zevrin({"CLOSE", title, "1"}), zevrin::kFailed);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  setText(w, XA_WM_CLIENT_MACHINE, XA_STRING, host);
  XSync(wm_, False);
  EXPECT_EQ(zevrin({"CLOSE", title, "1"}), 0);
  EXPECT_TRUE(childEndedByForce());

  EXPECT_EQ(logLines().at(5), "CLOSE " + title + " 1  ERROR ********* 5: Access is denied.");
  EXPECT_EQ(zevrin({"BRINGTOFRONT", "Target"}), zevrin::kFailed);
}

TEST(X11Windows, WithoutADisplayNoTitleIsFound) {
  EXPECT_EQ(win::x11WindowProvider(":no-such-display")->find("Anything"), 0u);
}

}  // namespace

#endif
