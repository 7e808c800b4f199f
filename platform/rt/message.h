#pragma once
// Message boxes and the standard dialogs.
//
// Each function first looks at its SYSTEM hook property (PROP_MessageHook and
// the others): when it holds the address of a hook procedure of the right
// kind, the hook is called in place of the function, with the same
// arguments. Otherwise the responder answers: the presentation backend's, or
// in tests and batch runs the headless responder, which answers from a script
// and records every call. Without a script it answers with the default button
// and never blocks.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/anyref.h"
#include "platform/rt/equates.h"
#include "platform/rt/report.h"
#include "platform/rt/window.h"

namespace rt {

// A message box's buttons: a set of BUTTON_ flags, or texts separated by "|"
// (then the answer is the 1-based number of the button chosen).
struct ButtonSet {
  std::string text;
  ButtonSet(long mask) : text(numberText(static_cast<double>(mask))) {}  // NOLINT
  ButtonSet(int mask) : ButtonSet(static_cast<long>(mask)) {}            // NOLINT
  ButtonSet(std::string_view t) : text(t) {}                            // NOLINT
  ButtonSet(const char* t) : text(t) {}                                 // NOLINT
  ButtonSet(const std::string& t) : text(t) {}                          // NOLINT
  bool isMask() const;
  long mask() const;
  std::vector<std::string> texts() const;
  // The answer of the button a box shows first.
  long first() const;
};

// MESSAGE(text, caption, icon, buttons, default, style): the button chosen.
// "|" in the text breaks the line. Buttons default to BUTTON_OK.
long MESSAGE(std::string_view text, std::optional<std::string_view> caption = std::nullopt,
             std::optional<std::string_view> icon = std::nullopt, std::optional<ButtonSet> buttons = std::nullopt,
             long defaultButton = 0, long style = 0);
// STOP: a box offering to end the program; choosing Abort HALTs.
void STOP(std::optional<std::string_view> text = std::nullopt);
// HALT: shows the text (when given) and ends the program with the code by
// throwing rt::Halt; it never returns.
[[noreturn]] void HALT(long code = 0, std::optional<std::string_view> text = std::nullopt);
// FILEDIALOG(title, file, extensions, flag): true when a file was chosen (into file).
// A name holding a wildcard is never chosen: it is a mask, which the box
// lists the files of while it stays open (see isFileMask).
bool FILEDIALOG(std::optional<std::string_view> title, AnyRef file,
                std::optional<std::string_view> extensions = std::nullopt, long flag = 0);
// Whether a name typed into a file box is a mask ("*.*", "app?.ltf"), not a file's name.
bool isFileMask(std::string_view name);
// COLORDIALOG(title, color, flag): non-zero when a colour was chosen (into color).
long COLORDIALOG(std::optional<std::string_view> title, long& color, long flag = 0);
// FONTDIALOG(title, typeface, size, color, style, flag) and FONTDIALOGA with the
// character set; omitted (null) values are neither shown nor returned.
bool FONTDIALOG(std::optional<std::string_view> title, AnyRef typeface, long* size = nullptr, long* color = nullptr,
                long* style = nullptr, long flag = 0);
bool FONTDIALOGA(std::optional<std::string_view> title, AnyRef typeface, long* size = nullptr,
                 long* color = nullptr, long* style = nullptr, long* charset = nullptr, long flag = 0);
// PRINTERDIALOG(title, flag): true when confirmed; the printer chosen is the
// one reports print on from now on (rt::printer()).
bool PRINTERDIALOG(std::optional<std::string_view> title = std::nullopt, long flag = 0);

// ---- hooks: procedures with the parameter lists of the functions they replace ----
using MessageHookProc = std::function<long(std::string_view text, std::optional<std::string_view> caption,
                                           std::optional<std::string_view> icon, std::optional<ButtonSet> buttons,
                                           long defaultButton, long style)>;
using StopHookProc = std::function<void(std::optional<std::string_view> text)>;
using HaltHookProc = std::function<void(long code, std::optional<std::string_view> text)>;
using FileDialogHookProc = std::function<bool(std::optional<std::string_view> title, AnyRef file,
                                              std::optional<std::string_view> extensions, long flag)>;
using ColorDialogHookProc = std::function<long(std::optional<std::string_view> title, long& color, long flag)>;
using FontDialogHookProc = std::function<bool(std::optional<std::string_view> title, AnyRef typeface, long* size,
                                              long* color, long* style, long* charset, long flag)>;
using PrinterDialogHookProc = std::function<bool(std::optional<std::string_view> title, long flag)>;

// The address of a hook procedure, to be put into its SYSTEM property. Each
// call gives a new non-zero address; release it when the procedure goes.
long messageHook(MessageHookProc p);
long stopHook(StopHookProc p);
long haltHook(HaltHookProc p);
long fileDialogHook(FileDialogHookProc p);
long colorDialogHook(ColorDialogHookProc p);
long fontDialogHook(FontDialogHookProc p);
long printerDialogHook(PrinterDialogHookProc p);
void releaseHook(long address);

// ---- responders ----
struct FontChoice {
  std::string typeface;
  long size = 0, color = 0, style = 0, charset = 0;
};

// One entry of a popup menu as it shows: "-" for a separator; an entry of a
// deeper level than the one before it opens under that one.
struct PopupEntry {
  std::string text;
  bool enabled = true;
  long level = 0;
};

enum class DialogKind { Message, Stop, Halt, FileDialog, ColorDialog, FontDialog, PrinterDialog, Popup };
const char* dialogName(DialogKind k);

// One call of a box or dialog, as the user would have seen it.
struct DialogRequest {
  DialogKind kind = DialogKind::Message;
  std::string text;                        // MESSAGE, STOP, HALT
  std::optional<std::string> caption, icon;
  ButtonSet buttons = BUTTON_OK;           // MESSAGE (the set shown), STOP (Abort and Ignore)
  long defaultButton = 0, style = 0;
  long code = 0;                           // HALT
  std::optional<std::string> title;        // dialogs
  std::string file;                        // FILEDIALOG: the name it starts from
  // FILEDIALOG: the folder it shows, on this disk: the folder the name gives
  // (a folder chooser's name is that folder), else the current folder.
  std::string folder;
  std::optional<std::string> extensions;
  long color = 0;                          // COLORDIALOG: the colour it starts from
  FontChoice font;                         // FONTDIALOG: the font it starts from
  bool hasCharset = false;
  long flag = 0;
  std::vector<PopupEntry> entries;         // a popup menu
  long thread = 0;  // the asking thread (0 for a thread the runtime does not number)
  WindowRef owner;  // the asking thread's window on top; empty when it has none
};

struct DialogAnswer {
  long result = 0;  // the button (MESSAGE, STOP), or 1 = confirmed, 0 = cancelled
  std::optional<std::string> file;
  std::optional<long> color;
  std::optional<FontChoice> font;
  std::optional<Printer> printer;  // PRINTERDIALOG: the printer chosen (unchanged when none)
  // A popup menu answered by the text of its entry ('&' left out) rather
  // than by number; an entry that is not there or disabled chooses nothing.
  std::optional<std::string> item;
};

class Responder {
 public:
  virtual ~Responder() = default;
  virtual DialogAnswer answer(const DialogRequest& r) = 0;
};

// What the headless responder answers when no script entry applies: the
// default button of a box (its first button when none is named), Ignore for
// STOP, for a dialog its OK button with the values it was opened with (a
// file dialog opened without a name, or with a mask for one, is cancelled),
// and for a popup menu nothing chosen.
DialogAnswer defaultAnswer(const DialogRequest& r);

class HeadlessResponder : public Responder {
 public:
  DialogAnswer answer(const DialogRequest& r) override;
  // Queues an answer for the next call of that kind (any kind when omitted).
  void script(DialogAnswer a, std::optional<DialogKind> kind = std::nullopt);
  void script(long result, std::optional<DialogKind> kind = std::nullopt) {
    DialogAnswer a;
    a.result = result;
    script(a, kind);
  }
  // The next popup menu is answered with its entry of that text ('&' left out).
  void choose(std::string_view item) {
    DialogAnswer a;
    a.item = std::string(item);
    script(a, DialogKind::Popup);
  }
  std::vector<DialogRequest> calls() const;
  // Scripted answers not used yet.
  std::size_t pending() const;
  void clear();

 private:
  mutable std::mutex mu_;
  std::deque<std::pair<std::optional<DialogKind>, DialogAnswer>> script_;
  std::vector<DialogRequest> calls_;
};

// For a program run from a shell without a display: nobody answers a box,
// so each one takes its default button and its text (lines broken at "|")
// goes to the standard error as "PROGRAM: caption: text". Counts the boxes.
class StandardErrorResponder : public Responder {
 public:
  explicit StandardErrorResponder(std::string program) : program_(std::move(program)) {}
  DialogAnswer answer(const DialogRequest& r) override;
  std::atomic<long> shown{0};

 private:
  std::string program_;
};

// ---- popup menus ----

// Who chooses from a popup menu: a test may set one, which gives the 1-based
// entry chosen (0: none). While it is empty the responder answers the menu
// as it answers a box (DialogKind::Popup; the result is the entry chosen).
using PopupChooser = std::function<long(const std::vector<PopupEntry>&)>;
PopupChooser& popupChooser();
// Shows the menu over the thread's window; the 1-based entry chosen, 0 when
// none was (a separator or a disabled entry is never chosen).
long choosePopup(const std::vector<PopupEntry>& entries);
// POPUP(menu): items separated by "|"; an item "-" is a separator and "~"
// before an item's text shows it disabled. Gives the number of the item
// chosen, counting items only (not separators), 0 when none was.
long POPUP(std::string_view menu);

// The responder in force (a headless one unless another was installed);
// nullptr puts the headless default back.
void setResponder(std::shared_ptr<Responder> r);
std::shared_ptr<Responder> responder();

}  // namespace rt
