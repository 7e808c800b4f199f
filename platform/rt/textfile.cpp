// Writing users' files whole: a new file renamed into place, and the locked
// read-change-write of a file others may change at the same time.
#include <cerrno>

#include "platform/rt/error.h"
#include "platform/rt/path.h"
#include "platform/win/lockedfile.h"

namespace rt {

bool writeAtomically(const std::string& path, std::string_view data, std::string_view name) {
  if (int e = win::replaceFile(path, data)) {
    setFileError(e, name, path);
    return false;
  }
  return true;
}

bool editTextFile(std::string_view file, const std::function<bool(std::optional<std::string>& text)>& change) {
  return editDiskFile(diskPath(file), file, change);
}

bool editDiskFile(const std::string& path, std::string_view file,
                  const std::function<bool(std::optional<std::string>& text)>& change) {
  // A folder, a FIFO or a device is no text file: refused before a lock
  // file is made beside it.
  if (int e = win::notRegularFile(path)) {
    setFileError(e, file, path);
    return false;
  }
  win::LockedFile locked(path);
  if (int e = locked.error()) {
    setFileError(e, file, path);
    return false;
  }
  std::string old;
  std::optional<std::string> text;
  if (int e = locked.read(old); e == 0) {
    text = old;
  } else if (e != ENOENT) {
    setFileError(e, file, path);
    return false;
  }
  const bool existed = text.has_value();
  if (!change(text)) return false;
  if (text ? existed && *text == old : !existed) return true;
  if (int e = text ? locked.replace(*text) : locked.remove()) {
    setFileError(e, file, path);
    return false;
  }
  return true;
}

}  // namespace rt
