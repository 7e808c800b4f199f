/*
 * Implements the tracer. INIT decides whether tracing is on and writes the start lines, DEBUGOUT
 * formats and writes lines, and KILL writes the end line and turns tracing off. Every line goes
 * through line(), which builds and trims it, and then write(), which updates the repeat count
 * under the lock before sending it to the debugger output.
 */
#include "strmgr/data/vxdebuger.h"

#include "platform/rt/command.h"
#include "platform/rt/equates.h"
#include "platform/rt/message.h"
#include "platform/rt/trace.h"

namespace lm {

VXDEBUGER DB;

namespace {
// The message is cut to 249 characters before the prefix is added. The whole line is then cut to
// 254, under the 255 of LASTMSG and THISMSG.
constexpr std::size_t kMessageMax = 249;
constexpr std::size_t kLineMax = 254;
constexpr unsigned kExclamationSound = 0x30;
constexpr long kHaltButton = 2;
}  // namespace

void VXDEBUGER::INIT(std::optional<std::string_view> programName, std::optional<rt::Byte> alwaysOn,
                     std::optional<short> duplicates) {
  PGMNAME = programName.value_or("");
  OSMODE = alwaysOn.value_or(0);
  DEBUGFILTER = "`";
  // Defaults to 50 when the caller gives no value. The shown code only stores it.
  DUPLICATES = duplicates ? *duplicates : 50;
  // Only alwaysOn 1 forces tracing on; any other value leaves the choice to the command line.
  // OSMODE keeps whatever value was passed.
  const bool always = alwaysOn && *alwaysOn == 1;
  const bool switched = !rt::COMMAND("/Debuger").empty();
  if (!always && !switched) {
    DEBUGACTIVE = 0;
    return;
  }
  DEBUGACTIVE = 1;
  DEBUGOUT("Program Started -");
  if (always) DEBUGOUT("Warning - Debuger ALWAYS ON! (INIT)");
  if (switched) DEBUGOUT("Warning - Debuger turned on from command line");
}

std::string VXDEBUGER::line(std::string_view message, std::optional<std::string_view> procedure) const {
  std::string out(DEBUGFILTER.view());
  out += PGMNAME.view();
  out += " - ";
  if (procedure) {
    out += rt::CLIP(*procedure);
    out += " - ";
  }
  out += rt::CLIP(message);
  if (out.size() > kLineMax) out.resize(kLineMax);
  return out;
}

void VXDEBUGER::write(const std::string& text) {
  std::lock_guard lock(mu_);
  THISMSG = text;
  // Three identical lines in a row leave NUMBERSAME at 0, 1 and then 2.
  NUMBERSAME = LASTMSG.view() == THISMSG.view() ? NUMBERSAME + 1 : 0;
  LASTMSG = THISMSG.view();
  rt::debugOutput(THISMSG.view());
}

void VXDEBUGER::DEBUGOUT(std::string_view message, std::optional<std::string_view> procedure,
                         std::optional<rt::Byte> halt, std::optional<rt::Byte> force) {
  // With force 1, a single line gets through even while tracing is off.
  if (!DEBUGACTIVE && !(force && *force == 1)) return;
  message = message.substr(0, kMessageMax);
  if (halt && *halt == 1) {
    rt::BEEP(kExclamationSound);
    std::string caption = PGMNAME.str() + " - " + rt::CLIP(procedure.value_or(""));
    // Continue falls through and writes the message as usual.
    if (rt::MESSAGE(message, caption, rt::ICON_Exclamation, "&Continue|&Halt") == kHaltButton) {
      write(line("Program Halted -", std::nullopt));
      rt::HALT(HaltCode);
    }
  }
  write(line(message, procedure));
}

void VXDEBUGER::DEBUGBREAK() {
  if (DEBUGACTIVE) rt::debugBreak();
}

void VXDEBUGER::KILL() {
  // A second KILL writes nothing, because the first one cleared DEBUGACTIVE.
  if (!DEBUGACTIVE) return;
  DEBUGOUT("Program Ended -");
  DEBUGACTIVE = 0;
}

}  // namespace lm
