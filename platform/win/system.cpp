#include "platform/win/system.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/userfolder.h"

namespace win {

UINT GetWindowsDirectoryA(char* buffer, UINT size) {
  std::string dir = userFolder();
  UINT length = static_cast<UINT>(dir.size());
  if (!buffer || size <= length) return length + 1;
  std::memcpy(buffer, dir.c_str(), length + 1);
  return length;
}

// LM_WIN9X=1 answers for the older family (4.10, build 2222, high bit set),
// so that the programs' paths for that family can be tested.
DWORD GetVersion() {
  const char* old = std::getenv("LM_WIN9X");
  if (old && std::string(old) == "1") return 0x80000000u | (2222u << 16) | (10u << 8) | 4u;
  return (9200u << 16) | (2u << 8) | 6u;
}

BOOL SystemParametersInfoA(UINT action, UINT, void* pvParam, UINT) {
  switch (action) {
    case SPI_GETDRAGFULLWINDOWS:
      if (!pvParam) break;
      *static_cast<BOOL*>(pvParam) = 0;
      return 1;
    case SPI_SETDRAGFULLWINDOWS:
      return 1;
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

}  // namespace win
