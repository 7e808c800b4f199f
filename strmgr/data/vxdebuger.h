#pragma once
// VXDEBUGER: the tracer. Writes trace lines to the debugger output, can stop
// to ask whether to halt the program, and can break into an attached
// debugger. Tracing is off unless INIT was told to be always on or the
// command line holds "/Debuger"; a caller can force a single line.
//
// A line is the filter character (a back-quote), the program name, " - ",
// the procedure and " - " when one is given, and the message:
//   `lmsmf - PRO:Concatinate - reading line 12
//
// One instance serves every thread: writing a line and keeping the count of
// repeated lines are done under the tracer's own lock.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/file.h"
#include "platform/rt/string.h"

namespace lm {

class VXDEBUGER {
 public:
  // The exit code of a program halted from the tracer's box: not 0, so that
  // whatever ran the program does not take the halt for success.
  static constexpr long HaltCode = 1;

  rt::String<1> DEBUGFILTER;
  rt::Byte DEBUGACTIVE = 0;
  rt::CString<25> PGMNAME;
  rt::Byte OSMODE = 0;
  long DUPLICATES = 0;
  // Consecutive repeats of the last line (0 when a line differs from the one before).
  long NUMBERSAME = 0;
  rt::CString<255> LASTMSG;
  rt::CString<255> THISMSG;

  void INIT(std::optional<std::string_view> programName = std::nullopt, std::optional<rt::Byte> alwaysOn = std::nullopt,
            std::optional<short> duplicates = std::nullopt);
  // Writes the line when tracing is on or force is 1. With halt 1 it first
  // asks "&Continue|&Halt"; Halt writes "Program Halted -" and ends the
  // program with HaltCode.
  void DEBUGOUT(std::string_view message, std::optional<std::string_view> procedure = std::nullopt,
                std::optional<rt::Byte> halt = std::nullopt, std::optional<rt::Byte> force = std::nullopt);
  void DEBUGBREAK();
  void KILL();

 private:
  std::string line(std::string_view message, std::optional<std::string_view> procedure) const;
  void write(const std::string& line);
  std::mutex mu_;
};

// The library's tracer.
extern VXDEBUGER DB;

}  // namespace lm
