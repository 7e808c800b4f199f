/*
 * Implements the runtime's small system statements: registry reads, folder creation, the requested
 * cursor, help requests, and closing down other window threads. The cursor, the help file name and
 * the help request list share one mutex. SETCURSOR and HELP change them under that mutex, then
 * call the backend or the shell only after it is released. A context-only HELP records whatever
 * file an earlier HELP(file) named.
 */
#include "platform/rt/system.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/rt/error.h"
#include "platform/rt/event.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/rt/thread.h"
#include "platform/rt/window.h"
#include "platform/rt/windowbackend.h"
#include "platform/win/registry.h"
#include "platform/win/shell.h"
#include "platform/win/userfolder.h"

namespace rt {
namespace {

std::mutex gMutex;
std::string gCursor;
std::string gHelpFile;
std::vector<HelpRequest> gHelp;

}  // namespace

std::string GETREG(unsigned long root, std::string_view key, std::string_view value) {
  win::HKEY h;
  std::string k(key), v(value);
  if (win::RegOpenKeyExA(static_cast<win::HKEY>(root), k.c_str(), 0, win::KEY_READ, &h) != win::ERROR_SUCCESS)
    return {};
  std::string out;
  win::DWORD type = 0, size = 0;
  if (win::RegQueryValueExA(h, v.c_str(), nullptr, &type, nullptr, &size) == win::ERROR_SUCCESS) {
    // The first query only reports the size. The second fills a buffer of that size and writes
    // back how much it used, which the resize keeps.
    std::string data(size, '\0');
    if (win::RegQueryValueExA(h, v.c_str(), nullptr, &type, reinterpret_cast<unsigned char*>(data.data()), &size) ==
        win::ERROR_SUCCESS) {
      data.resize(size);
      // A 4-byte REG_DWORD becomes decimal text; any other value is read as text up to its first
      // zero byte.
      if (type == win::REG_DWORD && data.size() == 4) {
        std::uint32_t n;
        std::memcpy(&n, data.data(), 4);
        out = std::to_string(n);
      } else {
        out = data.substr(0, data.find('\0'));
      }
    }
  }
  win::RegCloseKey(h);
  return out;
}

bool MKDIR(std::string_view folder) {
  std::string onDisk = diskPath(folder);
  if (::mkdir(onDisk.c_str(), 0777) == 0) {
    clearError();
    return true;
  }
  int e = errno;
  // An existing name reports NoAccess instead of the errno-based error that other failures get.
  if (e == EEXIST)
    setError(err::NoAccess, folder);
  else
    setFileError(e, folder, onDisk);
  return false;
}

bool makeFolderChain(std::string_view folder) {
  if (CLIP(folder).empty()) return false;
  if (EXISTS(folder)) return true;
  // Each existing level is found whatever its case; the new ones are made as named.
  // Made name by name, through no link another user planted on the way.
  if (const int e = win::makeFolder(diskPath(folder))) {
    // win::makeFolder returns a nonzero errno-style code on failure, which setFileError turns into
    // the runtime's error.
    setFileError(e, folder, diskPath(folder));
    return false;
  }
  return EXISTS(folder);
}

void SETCURSOR(std::optional<std::string_view> cursor) {
  std::string now = cursor ? std::string(*cursor) : std::string();
  {
    std::lock_guard lock(gMutex);
    gCursor = now;
  }
  if (auto b = backend()) b->cursorChanged(now);
}

std::string currentCursor() {
  std::lock_guard lock(gMutex);
  return gCursor;
}

void HELP(std::optional<std::string_view> file, std::optional<std::string_view> context) {
  std::string page;
  {
    std::lock_guard lock(gMutex);
    if (file) gHelpFile = *file;
    // A file with no context only records the name. A context, with or without a file, adds a
    // request.
    if (!context && file) return;  // only names the file
    gHelp.push_back({gHelpFile, context ? std::string(*context) : std::string()});
    // The page is the help file name with its last extension swapped: LMEV.HLP gives LMEV.html. A
    // name without a dot simply gets ".html" appended.
    std::string base = gHelpFile.substr(0, gHelpFile.find_last_of('.'));
    if (!base.empty() && EXISTS(base + ".html")) page = diskPath(base + ".html");
  }
  if (!page.empty()) win::ShellExecuteA(0, "open", page.c_str(), nullptr, nullptr, win::SW_SHOWNORMAL);
}

std::vector<HelpRequest> helpRequests() {
  std::lock_guard lock(gMutex);
  return gHelp;
}

void clearHelpRequests() {
  std::lock_guard lock(gMutex);
  gHelp.clear();
}

void YIELD() { std::this_thread::yield(); }

void closeDownOtherThreads(std::chrono::milliseconds timeout) {
  std::vector<long> threads;
  for (const WindowRef& w : openWindows()) {
    long t = w.thread();
    // Each other thread that owns a window is taken once, skipping the calling thread and
    // non-positive ids.
    if (t > 0 && t != THREAD() && std::find(threads.begin(), threads.end(), t) == threads.end()) threads.push_back(t);
  }
  // Every thread is posted CloseDown before any join, so all of them are closing while each is
  // waited for up to timeout.
  for (long t : threads) POST(EVENT_CloseDown, 0, t);
  for (long t : threads) joinThread(t, timeout);
}

}  // namespace rt
