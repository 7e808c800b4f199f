#include "platform/win/window.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace win {
namespace {

// A handle is the provider's number in its top bits and the provider's own
// window id below; ids are kept below 2^40 by every provider here (X11
// window ids use 29 bits, the runtime's window numbers count from 1).
constexpr int kIdBits = 40;
constexpr std::uint64_t kIdMask = (std::uint64_t{1} << kIdBits) - 1;

struct Entry {
  int number;
  int rank;
  std::shared_ptr<WindowProvider> provider;
};

struct Providers {
  std::mutex mu;
  std::vector<Entry> list;  // by rank, then by the order they came
  int next = 1;
};

Providers& providers() {
  static Providers* p = new Providers;
  return *p;
}

std::vector<Entry> snapshot() {
  auto& p = providers();
  std::lock_guard lock(p.mu);
  return p.list;
}

// The provider a handle names and its window id; null when it names none.
std::shared_ptr<WindowProvider> resolve(HWND window, std::uint64_t& id) {
  int number = static_cast<int>(static_cast<std::uint64_t>(window) >> kIdBits);
  id = static_cast<std::uint64_t>(window) & kIdMask;
  if (id == 0 || number == 0) return nullptr;
  for (auto& e : snapshot())
    if (e.number == number) return e.provider;
  return nullptr;
}

std::string clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

int addWindowProvider(std::shared_ptr<WindowProvider> provider, int rank) {
  auto& p = providers();
  std::lock_guard lock(p.mu);
  int number = p.next++;
  auto at = std::find_if(p.list.begin(), p.list.end(), [rank](const Entry& e) { return e.rank > rank; });
  p.list.insert(at, Entry{number, rank, std::move(provider)});
  return number;
}

void removeWindowProvider(int number) {
  auto& p = providers();
  std::lock_guard lock(p.mu);
  std::erase_if(p.list, [number](const Entry& e) { return e.number == number; });
}

HWND FindWindowA(const char* className, const char* title) {
  if (className != nullptr || title == nullptr || clipped(title).empty()) {
    SetLastError(className != nullptr ? ERROR_NOT_SUPPORTED : ERROR_SUCCESS);
    return 0;
  }
  for (auto& e : snapshot()) {
    std::uint64_t id = e.provider->find(title);
    if (id != 0 && id <= kIdMask) return static_cast<HWND>((static_cast<std::uint64_t>(e.number) << kIdBits) | id);
  }
  SetLastError(ERROR_SUCCESS);
  return 0;
}

BOOL ShowWindow(HWND window, int state) {
  std::uint64_t id;
  auto p = resolve(window, id);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (state < SW_HIDE || state > SW_FORCEMINIMIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return p->show(id, state) ? TRUE : FALSE;
}

BOOL EndTask(HWND window, BOOL /*shutDown*/, BOOL force) {
  std::uint64_t id;
  auto p = resolve(window, id);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Asked politely, a program gets as long to take the request as a
  // shutdown gives a program that does not answer.
  bool done = force ? p->endTask(id) : p->requestClose(id, std::chrono::seconds(5));
  return done ? TRUE : FALSE;
}

LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/, UINT /*flags*/,
                            UINT timeout, std::uintptr_t* result) {
  if (result) *result = 0;
  std::uint64_t id;
  auto p = resolve(window, id);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (message != WM_CLOSE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  return p->requestClose(id, std::chrono::milliseconds(timeout)) ? 1 : 0;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int /*x*/, int /*y*/, int /*cx*/, int /*cy*/, UINT /*flags*/) {
  std::uint64_t id;
  auto p = resolve(window, id);
  if (!p) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  return p->setTopmost(id, insertAfter == HWND_TOPMOST) ? TRUE : FALSE;
}

}  // namespace win
