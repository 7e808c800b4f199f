#pragma once
// The runtime's DDE client: DDECLIENT, DDEEXECUTE, DDECLOSE, over the
// platform's DDE transport (win/dde.h: a service is a Unix-domain socket in
// the per-user DDE folder, one line per command, each acknowledged).
//
//   long channel = rt::DDECLIENT("ClarionWin");      // 0 when nobody answers
//   if (channel && rt::DDEEXECUTE(channel, "[RegisterTemplateChain(\"a.tpl\",0)]") == 0) ...
//   rt::DDECLOSE(channel);
//
// Each call waits for the service's answer up to the system DDE time-out,
// SYSTEM{PROP_DDETimeOut} in hundredths of a second (100 when 0 or unset).
// Failures set the runtime's error: 601 (no such channel), 602 (no service
// answers), 603 (the service refused the command), 605 (time-out), and 604 for
// a command holding a line break or a NUL, which would end it early.
// Channels belong to the process; any thread may use one.

#include <optional>
#include <string_view>

namespace rt {

namespace err {
inline constexpr long DdeBadChannel = 601;
inline constexpr long DdeNoService = 602;
inline constexpr long DdeRefused = 603;
inline constexpr long DdeBadCommand = 604;
inline constexpr long DdeTimeOut = 605;
}  // namespace err

// A channel number (> 0) for a conversation with the service, or 0.
long DDECLIENT(std::string_view service, std::optional<std::string_view> topic = std::nullopt);
// 0 when the service accepted the command, else the error code it set.
long DDEEXECUTE(long channel, std::string_view command);
void DDECLOSE(long channel);

}  // namespace rt
