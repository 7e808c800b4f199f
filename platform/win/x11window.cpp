#include "platform/win/x11window.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/codepage.h"

// Last: Xlib's macros (None, Bool, Status, True, False) would reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace win {
namespace {

// Xlib reports protocol errors (a window that went away between two calls)
// through one handler for the whole process: it is put in place around each
// call and notes that an error came.
std::mutex gXlibMutex;
bool gXError = false;
int noteError(Display*, XErrorEvent*) {
  gXError = true;
  return 0;
}

class Connection {
 public:
  explicit Connection(const std::string& name)
      : lock_(gXlibMutex), d_(XOpenDisplay(name.empty() ? nullptr : name.c_str())) {
    gXError = false;
    previous_ = XSetErrorHandler(noteError);
  }
  ~Connection() {
    if (d_) XCloseDisplay(d_);
    XSetErrorHandler(previous_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return d_; }
  ::Window root() const { return DefaultRootWindow(d_); }
  Atom atom(const char* name) const { return XInternAtom(d_, name, 0); }
  // Sends everything and tells whether the server refused any of it.
  bool sync() const {
    XSync(d_, 0);
    return !gXError;
  }

  // A property's items of 32-bit format (Xlib hands them over as longs).
  std::vector<unsigned long> longs(::Window w, Atom property, Atom type) const {
    std::vector<unsigned long> out;
    Atom actual;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, w, property, 0, 1L << 16, 0, type, &actual, &format, &n, &after, &data) == Success &&
        data && actual == type && format == 32) {
      auto* items = reinterpret_cast<unsigned long*>(data);
      out.assign(items, items + n);
    }
    if (data) XFree(data);
    return out;
  }
  // A text property of 8-bit format, when it has that type.
  std::optional<std::string> text(::Window w, Atom property, Atom type) const {
    std::optional<std::string> out;
    Atom actual;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_, w, property, 0, 1L << 16, 0, type, &actual, &format, &n, &after, &data) == Success &&
        data && actual == type && format == 8)
      out = std::string(reinterpret_cast<char*>(data), n);
    if (data) XFree(data);
    return out;
  }

  // A message to the window manager about window w (EWMH: sent to the root).
  bool tellManager(::Window w, const char* type, long l0, long l1 = 0, long l2 = 0, long l3 = 0) const {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = l0;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    XSendEvent(d_, root(), 0, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    return sync();
  }

 private:
  std::unique_lock<std::mutex> lock_;
  Display* d_;
  XErrorHandler previous_ = nullptr;
};

// EWMH's source indication: the request comes from an application.
constexpr long kFromApplication = 1;

std::string clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

class X11Windows : public WindowProvider {
 public:
  explicit X11Windows(std::string name) : name_(std::move(name)) {}

  std::uint64_t find(std::string_view title) override {
    std::string wanted = clipped(title);
    if (wanted.empty()) return 0;
    Connection c(name_);
    if (!c.display()) return 0;
    Atom utf8 = c.atom("UTF8_STRING");
    for (unsigned long w : c.longs(c.root(), c.atom("_NET_CLIENT_LIST"), XA_WINDOW)) {
      std::optional<std::string> name;
      if (auto u = c.text(w, c.atom("_NET_WM_NAME"), utf8)) {
        name = utf8ToAnsi(*u);
      } else {
        name = c.text(w, XA_WM_NAME, XA_STRING);  // Latin-1, which the code page extends
      }
      if (name && clipped(*name) == wanted) return w;
    }
    return 0;
  }

  bool show(std::uint64_t id, int state) override {
    Connection c(name_);
    if (!c.display()) return lost();
    ::Window w = static_cast<::Window>(id);
    int screen = DefaultScreen(c.display());
    switch (state) {
      case SW_HIDE:
        XWithdrawWindow(c.display(), w, screen);
        break;
      case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_SHOWMINNOACTIVE: case SW_FORCEMINIMIZE:
        XIconifyWindow(c.display(), w, screen);
        break;
      case SW_SHOWNOACTIVATE: case SW_SHOWNA:
        XMapWindow(c.display(), w);
        break;
      case SW_SHOWMAXIMIZED:
        XMapRaised(c.display(), w);
        c.tellManager(w, "_NET_WM_STATE", 1, static_cast<long>(c.atom("_NET_WM_STATE_MAXIMIZED_VERT")),
                      static_cast<long>(c.atom("_NET_WM_STATE_MAXIMIZED_HORZ")), kFromApplication);
        c.tellManager(w, "_NET_ACTIVE_WINDOW", kFromApplication, CurrentTime);
        break;
      default:
        XMapRaised(c.display(), w);
        c.tellManager(w, "_NET_ACTIVE_WINDOW", kFromApplication, CurrentTime);
        break;
    }
    return c.sync() || lost();
  }

  // The window manager carries the request; it is handed over at once.
  bool requestClose(std::uint64_t id, std::chrono::milliseconds /*timeout*/) override {
    Connection c(name_);
    if (!c.display()) return lost();
    return c.tellManager(static_cast<::Window>(id), "_NET_CLOSE_WINDOW", CurrentTime, kFromApplication) || lost();
  }

  bool endTask(std::uint64_t id) override {
    pid_t pid = 0;
    {
      Connection c(name_);
      if (!c.display()) return lost();
      ::Window w = static_cast<::Window>(id);
      auto pids = c.longs(w, c.atom("_NET_WM_PID"), XA_CARDINAL);
      auto machine = c.text(w, XA_WM_CLIENT_MACHINE, XA_STRING);
      if (!c.sync()) return lost();
      char host[256] = {};
      gethostname(host, sizeof host - 1);
      if (pids.empty() || !machine || *machine != host || pids[0] <= 1) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
      }
      pid = static_cast<pid_t>(pids[0]);
    }
    if (kill(pid, SIGKILL) != 0) {
      SetLastError(errno == ESRCH ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
      return false;
    }
    return true;
  }

  bool setTopmost(std::uint64_t id, bool on) override {
    Connection c(name_);
    if (!c.display()) return lost();
    return c.tellManager(static_cast<::Window>(id), "_NET_WM_STATE", on ? 1 : 0,
                         static_cast<long>(c.atom("_NET_WM_STATE_ABOVE")), 0, kFromApplication) ||
           lost();
  }

 private:
  static bool lost() {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  std::string name_;
};

}  // namespace

std::shared_ptr<WindowProvider> x11WindowProvider(const std::string& displayName) {
  return std::make_shared<X11Windows>(displayName);
}

}  // namespace win
