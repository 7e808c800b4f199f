// The string translator's system hooks, and the message boxes and standard
// dialogs it shows translated (T-operations) or as given (the twins).
//
// A program hands the engine seven hook procedures (INITHOOKS) and installs
// them (SETHOOKS); each procedure forwards to the T-operation of its kind.
// The T-operation lifts its own hook while it calls the runtime, so the
// runtime shows the box instead of calling the hook again.

#include "platform/rt/string.h"
#include "platform/rt/window.h"
#include "translation/lmstrct.h"

namespace lm {

namespace {

// Hook n (1 to 7): its SYSTEM property, the engine's procedure and the
// runtime's value before the engine's.
struct HookSlot {
  long prop;
  long LMSTRCT::*hook;
  long LMSTRCT::*deflt;
};
constexpr HookSlot kHooks[7] = {
    {rt::PROP_MessageHook, &LMSTRCT::MESSAGEHOOK, &LMSTRCT::DEFAULTMESSAGEHOOK},
    {rt::PROP_StopHook, &LMSTRCT::STOPHOOK, &LMSTRCT::DEFAULTSTOPHOOK},
    {rt::PROP_HaltHook, &LMSTRCT::HALTHOOK, &LMSTRCT::DEFAULTHALTHOOK},
    {rt::PROP_ColorDialogHook, &LMSTRCT::COLORDIALOGHOOK, &LMSTRCT::DEFAULTCOLORDIALOGHOOK},
    {rt::PROP_FileDialogHook, &LMSTRCT::FILEDIALOGHOOK, &LMSTRCT::DEFAULTFILEDIALOGHOOK},
    {rt::PROP_FontDialogHook, &LMSTRCT::FONTDIALOGHOOK, &LMSTRCT::DEFAULTFONTDIALOGHOOK},
    {rt::PROP_PrinterDialogHook, &LMSTRCT::PRINTERDIALOGHOOK, &LMSTRCT::DEFAULTPRINTERDIALOGHOOK},
};
enum : BYTE { MessageN = 1, StopN, HaltN, ColorN, FileN, FontN, PrinterN };

// The hooks n stands for: hook n alone, all seven for 0, none above 7.
template <class F>
void forHooks(BYTE n, F f) {
  if (n > 7) return;
  for (BYTE k = n ? n : 1; k <= (n ? n : 7); ++k) f(kHooks[k - 1]);
}

// Hook n lifted for the runtime call, and put back however the call ends: a
// HALT or an aborted STOP unwinds through here, and whatever the program
// still shows on its way out is still translated.
class Lifted {
 public:
  Lifted(LMSTRCT& e, BYTE n) : e_(e), n_(n) { e_.UNSETHOOKS(n_); }
  ~Lifted() { e_.SETHOOKS(n_); }
  Lifted(const Lifted&) = delete;
  Lifted& operator=(const Lifted&) = delete;

 private:
  LMSTRCT& e_;
  BYTE n_;
};

// A text handed on as the caller gave it: clipped, omitted when omitted.
std::optional<std::string> clipped(std::optional<std::string_view> t) {
  return t ? std::optional<std::string>(rt::CLIP(*t)) : std::nullopt;
}

std::optional<rt::ButtonSet> clipped(std::optional<rt::ButtonSet> b) {
  if (b && !b->isMask()) b->text = rt::CLIP(b->text);
  return b;
}

std::optional<std::string_view> view(const std::optional<std::string>& t) {
  return t ? std::optional<std::string_view>(*t) : std::nullopt;
}

constexpr const char* kColorTitle = "Select A Color";
constexpr const char* kFileTitle = "Select A File";
constexpr const char* kFontTitle = "Select A Font";
constexpr const char* kPrinterTitle = "Select A Printer";

}  // namespace

// ---- hook management ----

void LMSTRCT::INITHOOKS(long message, long stop, long halt, long colordialog, long filedialog, long fontdialog,
                        long printerdialog) {
  if (OFFFLAG) return;
  const long given[7] = {message, stop, halt, colordialog, filedialog, fontdialog, printerdialog};
  for (int k = 0; k < 7; ++k) {
    const HookSlot& h = kHooks[k];
    // An engine hook still installed is taken out before its address is
    // forgotten. Recorded as the runtime's own, it would be put back by the
    // T-operation that means to lift it, and the box would call itself.
    long now = rt::SYSTEM.getLong(h.prop);
    if (now && now == this->*h.hook) {
      rt::SYSTEM.set(h.prop, this->*h.deflt);
      now = this->*h.deflt;
    }
    if (!now || now != given[k]) this->*h.deflt = now;
    this->*h.hook = given[k];
  }
}

void LMSTRCT::SETHOOKS(BYTE n) {
  if (OFFFLAG) return;
  forHooks(n, [this](const HookSlot& h) {
    if (this->*h.hook) rt::SYSTEM.set(h.prop, this->*h.hook);
  });
}

void LMSTRCT::UNSETHOOKS(BYTE n) {
  if (OFFFLAG) return;
  forHooks(n, [this](const HookSlot& h) { rt::SYSTEM.set(h.prop, this->*h.deflt); });
}

// ---- translated ----

long LMSTRCT::TMESSAGE(std::string_view text, std::optional<std::string_view> caption,
                       std::optional<std::string_view> icon, std::optional<rt::ButtonSet> buttons, long defaultButton,
                       long style) {
  Lifted lifted(*this, MessageN);
  std::string t = TRANSLATESTRING(text);
  std::string c = TRANSLATESTRING(caption.value_or(""));
  return rt::MESSAGE(t, c, view(clipped(icon)), clipped(std::move(buttons)), defaultButton, style);
}

void LMSTRCT::TSTOP(std::optional<std::string_view> text) {
  Lifted lifted(*this, StopN);
  if (text)
    rt::STOP(TRANSLATESTRING(*text));
  else
    rt::STOP();
}

void LMSTRCT::THALT(long code, std::optional<std::string_view> text) {
  Lifted lifted(*this, HaltN);
  if (text) rt::HALT(code, TRANSLATESTRING(*text));
  rt::HALT(code);
}

long LMSTRCT::TCOLORDIALOG(std::optional<std::string_view> title, long& color, long flag) {
  Lifted lifted(*this, ColorN);
  return rt::COLORDIALOG(TRANSLATESTRING(title.value_or(kColorTitle)), color, flag);
}

BYTE LMSTRCT::TFILEDIALOG(std::optional<std::string_view> title, rt::AnyRef file,
                          std::optional<std::string_view> extensions, long flag) {
  Lifted lifted(*this, FileN);
  std::optional<std::string> mask;
  if (extensions) mask = TRANSLATEMASK(*extensions);
  return rt::FILEDIALOG(TRANSLATESTRING(title.value_or(kFileTitle)), file, view(mask), flag) ? 1 : 0;
}

BYTE LMSTRCT::TFONTDIALOG(std::optional<std::string_view> title, rt::AnyRef typeface, long* size, long* color,
                          long* style, long* charset, long flag) {
  Lifted lifted(*this, FontN);
  return rt::FONTDIALOGA(TRANSLATESTRING(title.value_or(kFontTitle)), typeface, size, color, style, charset, flag)
             ? 1
             : 0;
}

BYTE LMSTRCT::TPRINTERDIALOG(std::optional<std::string_view> title, long flag) {
  Lifted lifted(*this, PrinterN);
  return rt::PRINTERDIALOG(TRANSLATESTRING(title.value_or(kPrinterTitle)), flag) ? 1 : 0;
}

// ---- as given ----

long LMSTRCT::MESSAGE(std::string_view text, std::optional<std::string_view> caption,
                      std::optional<std::string_view> icon, std::optional<rt::ButtonSet> buttons, long defaultButton,
                      long style) {
  Lifted lifted(*this, MessageN);
  return rt::MESSAGE(rt::CLIP(text), rt::CLIP(caption.value_or("")), view(clipped(icon)),
                     clipped(std::move(buttons)), defaultButton, style);
}

void LMSTRCT::STOP(std::optional<std::string_view> text) {
  Lifted lifted(*this, StopN);
  rt::STOP(view(clipped(text)));
}

void LMSTRCT::HALT(long code, std::optional<std::string_view> text) {
  Lifted lifted(*this, HaltN);
  rt::HALT(code, view(clipped(text)));
}

long LMSTRCT::COLORDIALOG(std::optional<std::string_view> title, long& color, long flag) {
  Lifted lifted(*this, ColorN);
  return rt::COLORDIALOG(rt::CLIP(title.value_or(kColorTitle)), color, flag);
}

BYTE LMSTRCT::FILEDIALOG(std::optional<std::string_view> title, rt::AnyRef file,
                         std::optional<std::string_view> extensions, long flag) {
  Lifted lifted(*this, FileN);
  return rt::FILEDIALOG(rt::CLIP(title.value_or(kFileTitle)), file, extensions, flag) ? 1 : 0;
}

BYTE LMSTRCT::FONTDIALOG(std::optional<std::string_view> title, rt::AnyRef typeface, long* size, long* color,
                         long* style, long* charset, long flag) {
  Lifted lifted(*this, FontN);
  return rt::FONTDIALOGA(rt::CLIP(title.value_or(kFontTitle)), typeface, size, color, style, charset, flag) ? 1 : 0;
}

BYTE LMSTRCT::PRINTERDIALOG(std::optional<std::string_view> title, long flag) {
  Lifted lifted(*this, PrinterN);
  return rt::PRINTERDIALOG(rt::CLIP(title.value_or(kPrinterTitle)), flag) ? 1 : 0;
}

}  // namespace lm
