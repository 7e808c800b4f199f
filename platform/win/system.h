#pragma once
// Small system services: the Windows directory, the version and the system
// parameters the programs ask about.
//
// The Windows directory is the folder that holds WIN.INI (the per-user
// folder). GetVersion answers for the NT family (Windows 8's 6.2, build
// 9200), or for the older family when LM_WIN9X=1. SystemParametersInfoA knows full-window drag only: asked, it answers
// "off"; set, it accepts the value and keeps nothing, whatever the flags, so
// that no program changes a setting beyond its own run.

#include "platform/win/lasterror.h"

namespace win {

using UINT = unsigned int;
using BOOL = int;

// The folder, without a trailing "/", into buffer (size bytes with the NUL).
// Gives its length, or the size needed (with the NUL) when buffer is short.
UINT GetWindowsDirectoryA(char* buffer, UINT size);

// Low byte the major version, next byte the minor; bit 31 clear on the NT family.
DWORD GetVersion();

inline constexpr UINT SPI_SETDRAGFULLWINDOWS = 0x0025;
inline constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
inline constexpr UINT SPIF_UPDATEINIFILE = 0x01;
inline constexpr UINT SPIF_SENDCHANGE = 0x02;

// Gives FALSE (and ERROR_INVALID_PARAMETER) for any other action.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni);

}  // namespace win
