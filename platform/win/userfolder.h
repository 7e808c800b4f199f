#pragma once
// The per-user folder that stands for the user's application-data, WIN.INI
// and registry locations: $LM_HOME, else $XDG_CONFIG_HOME/lingmark, else
// ~/.config/lingmark. Created on first use. The registry and the Windows
// directory live here, so it sits below the runtime's path layer.

#include <string>

namespace win {

std::string userFolder();

// The per-user folder for logs that would otherwise sit beside a program
// (often read-only): $LM_HOME, else $XDG_STATE_HOME/lingmark, else
// ~/.local/state/lingmark. Created on first use.
std::string logFolder();

}  // namespace win
