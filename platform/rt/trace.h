#pragma once
// Debugger output (the system's OutputDebugString), DebugBreak and BEEP.
//
// Lines are discarded unless a sink is installed (tests) or the environment
// variable LM_TRACE_FILE names a file to append them to.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

void debugOutput(std::string_view line);
// Installs a sink for every debug line; an empty function removes it.
void setTraceSink(std::function<void(std::string_view)> sink);

// The system's DebugBreak: stops in an attached debugger (SIGTRAP), does
// nothing when none is attached. Each call is counted, so that tests see it.
void debugBreak();
long debugBreaks();

// BEEP is recorded, never sounded.
void BEEP(unsigned sound = 0);
std::vector<unsigned> beeps();
void clearBeeps();

}  // namespace rt
