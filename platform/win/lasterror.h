#pragma once
// The calling thread's last system error, as the Windows functions of this
// layer report it.

#include <cstdint>
#include <string>

namespace win {

using DWORD = std::uint32_t;

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;
inline constexpr DWORD ERROR_BADDB = 1009;

DWORD GetLastError();
void SetLastError(DWORD code);

// The system's text for an error code, as FormatMessage gives it
// ("Access is denied."); "Error N" for a code it has no text for.
std::string systemErrorText(DWORD code);

}  // namespace win
