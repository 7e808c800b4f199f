/*
 * Keeps the last error code per thread, read and set through GetLastError and SetLastError, and
 * turns a code into the system's message text through a small fixed table.
 */
#include "platform/win/lasterror.h"

namespace win {
namespace {
// Being thread_local, a code set on one thread is never seen by another, and each thread starts
// out with ERROR_SUCCESS.
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD code) { tLastError = code; }

std::string systemErrorText(DWORD code) {
  struct Text {
    DWORD code;
    const char* text;
  };
  static constexpr Text texts[] = {
      {0, "The operation completed successfully."},
      {2, "The system cannot find the file specified."},
      {5, "Access is denied."},
      {6, "The handle is invalid."},
      {29, "The system cannot write to the specified device."},
      {32, "The process cannot access the file because it is being used by another process."},
      {50, "The request is not supported."},
      {87, "The parameter is incorrect."},
      {112, "There is not enough space on the disk."},
      {1009, "The configuration registry database is corrupt."},
      {1155, "No application is associated with the specified file for this operation."},
      {1400, "Invalid window handle."},
      {1460, "This operation returned because the timeout period expired."},
  };
  for (const auto& t : texts)
    if (t.code == code) return t.text;
  // A code outside the table, such as 122, comes out as "Error 122".
  return "Error " + std::to_string(code);
}

}  // namespace win
