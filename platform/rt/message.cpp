/*
 * Implements message boxes, STOP, HALT, the standard dialogs and POPUP on top of a replaceable
 * Responder. Each entry point first looks for a hook procedure whose address is held in a SYSTEM
 * property; hooks sit in a locked map keyed by the addresses the *Hook functions hand out. Without
 * a hook, the call builds a DialogRequest, tags it with the calling thread and the newest owner
 * window, hands it to the current responder and copies the answer back into the caller's
 * arguments. Unless setResponder installs another, a HeadlessResponder is created on first use; it
 * replays scripted answers, records every request and otherwise falls back to defaultAnswer.
 */
#include "platform/rt/message.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <variant>

#include "platform/rt/locale.h"
#include "platform/rt/path.h"
#include "platform/rt/thread.h"
#include "platform/rt/window_detail.h"
#include "platform/rt/window.h"
#include "platform/win/chars.h"

namespace rt {

// ---------------------------------------------------------------- buttons

bool ButtonSet::isMask() const { return NUMERIC(text); }
// Numeric text is a mask of BUTTON_ bits; any other text gives 0.
long ButtonSet::mask() const { return isMask() ? static_cast<long>(toNumber(text)) : 0; }

std::vector<std::string> ButtonSet::texts() const {
  std::vector<std::string> r;
  if (isMask()) {
    // Mask buttons come out in this fixed order whatever order the bits were combined in, each
    // with its localized text.
    const std::pair<long, StdButton> order[] = {
        {BUTTON_OK, StdButton::Ok},         {BUTTON_YES, StdButton::Yes},       {BUTTON_NO, StdButton::No},
        {BUTTON_ABORT, StdButton::Abort},   {BUTTON_RETRY, StdButton::Retry},   {BUTTON_IGNORE, StdButton::Ignore},
        {BUTTON_CANCEL, StdButton::Cancel}, {BUTTON_HELP, StdButton::Help}};
    for (auto& [bit, b] : order)
      if (mask() & bit) r.push_back(buttonText(b));
    return r;
  }
  // Button texts are split on '|': "&Save|&Discard" gives two buttons, and an empty text gives one
  // empty button.
  std::string cur;
  for (char c : text) {
    if (c == '|') {
      r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  r.push_back(cur);
  return r;
}

long ButtonSet::first() const {
  // Text buttons are numbered from 1, so the first is 1; for a mask the lowest set bit up to
  // BUTTON_HELP is returned, or BUTTON_OK when none is set.
  if (!isMask()) return 1;
  long m = mask();
  for (long bit = 1; bit <= BUTTON_HELP; bit <<= 1)
    if (m & bit) return bit;
  return BUTTON_OK;
}

// ---------------------------------------------------------------- hooks

namespace {

using AnyHook = std::variant<MessageHookProc, StopHookProc, HaltHookProc, FileDialogHookProc, ColorDialogHookProc,
                             FontDialogHookProc, PrinterDialogHookProc>;

struct Hooks {
  std::mutex mu;
  std::map<long, AnyHook> byAddress;
  // next grows by 0x10 before each use, so each registration within a run gets its own address.
  long next = 0x00410000;
};
Hooks& hooks() {
  // The heap object is never destroyed, so hook lookups keep working while other statics are being
  // torn down.
  static Hooks* h = new Hooks;
  return *h;
}

long addHook(AnyHook h) {
  auto& hs = hooks();
  std::lock_guard lock(hs.mu);
  hs.next += 0x10;
  hs.byAddress.emplace(hs.next, std::move(h));
  return hs.next;
}

// The hook procedure installed in the property, when it is of the kind asked for.
template <class P>
std::optional<P> installed(long prop) {
  long a = SYSTEM.getLong(prop);
  // A property of 0 means no hook is installed.
  if (!a) return std::nullopt;
  auto& hs = hooks();
  std::lock_guard lock(hs.mu);
  auto it = hs.byAddress.find(a);
  if (it == hs.byAddress.end()) return std::nullopt;
  // A hook of another kind at that address is ignored, so the built-in dialog is used instead.
  if (auto* p = std::get_if<P>(&it->second)) return *p;
  return std::nullopt;
}

std::optional<std::string> opt(std::optional<std::string_view> v) {
  return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

DialogAnswer ask(DialogRequest r) {
  r.thread = THREAD();
  // The owner is the most recently pushed owner window, when there is one.
  if (auto& u = detail::ui(); !u.owners.empty()) r.owner = u.owners.back()->ref();
  return responder()->answer(r);
}

}  // namespace

long messageHook(MessageHookProc p) { return addHook(std::move(p)); }
long stopHook(StopHookProc p) { return addHook(std::move(p)); }
long haltHook(HaltHookProc p) { return addHook(std::move(p)); }
long fileDialogHook(FileDialogHookProc p) { return addHook(std::move(p)); }
long colorDialogHook(ColorDialogHookProc p) { return addHook(std::move(p)); }
long fontDialogHook(FontDialogHookProc p) { return addHook(std::move(p)); }
long printerDialogHook(PrinterDialogHookProc p) { return addHook(std::move(p)); }

void releaseHook(long address) {
  auto& hs = hooks();
  std::lock_guard lock(hs.mu);
  hs.byAddress.erase(address);
}

// ---------------------------------------------------------------- the functions

long MESSAGE(std::string_view text, std::optional<std::string_view> caption, std::optional<std::string_view> icon,
             std::optional<ButtonSet> buttons, long defaultButton, long style) {
  if (auto h = installed<MessageHookProc>(PROP_MessageHook))
    return (*h)(text, caption, icon, buttons, defaultButton, style);
  DialogRequest r;
  r.kind = DialogKind::Message;
  r.text = std::string(text);
  r.caption = opt(caption);
  r.icon = opt(icon);
  // Without buttons the box offers OK alone.
  r.buttons = buttons.value_or(ButtonSet(BUTTON_OK));
  r.defaultButton = defaultButton;
  r.style = style;
  return ask(std::move(r)).result;
}

void STOP(std::optional<std::string_view> text) {
  if (auto h = installed<StopHookProc>(PROP_StopHook)) {
    (*h)(text);
    return;
  }
  DialogRequest r;
  r.kind = DialogKind::Stop;
  r.text = text ? std::string(*text) : std::string();
  r.buttons = ButtonSet(BUTTON_ABORT | BUTTON_IGNORE);
  r.defaultButton = BUTTON_IGNORE;
  // Abort ends the program by throwing Halt with code 0; Ignore returns and the program goes on.
  if (ask(std::move(r)).result == BUTTON_ABORT) throw Halt{0};
}

void HALT(long code, std::optional<std::string_view> text) {
  // The hook is called but cannot stop the halt: the text is still shown and Halt is always
  // thrown.
  if (auto h = installed<HaltHookProc>(PROP_HaltHook)) (*h)(code, text);
  if (text) {
    DialogRequest r;
    r.kind = DialogKind::Halt;
    r.text = std::string(*text);
    r.code = code;
    ask(std::move(r));
  }
  throw Halt{static_cast<int>(code)};
}

namespace {
// See DialogRequest::folder. Windows' dialog shows the current folder when the
// name has none, and the procedures make the folder of the file they offer
// current before they ask.
std::string dialogFolder(const std::string& file, bool folderChooser) {
  // For "reports\\jan.txt" the folder is "reports\\", which is made absolute under PATH(),
  // normalized, and stripped of trailing slashes; "/" itself is kept.
  std::string folder = file;
  if (!folderChooser) {
    const std::size_t k = file.find_last_of("\\/");
    folder = k == std::string::npos ? std::string() : file.substr(0, k + 1);
  }
  if (folder.empty()) return PATH();
  std::string disk = diskPath(folder);
  if (disk.empty() || disk[0] != '/') disk = PATH() + "/" + disk;
  disk = std::filesystem::path(disk).lexically_normal().string();
  while (disk.size() > 1 && disk.back() == '/') disk.pop_back();
  return disk;
}
}  // namespace

bool FILEDIALOG(std::optional<std::string_view> title, AnyRef file, std::optional<std::string_view> extensions,
                long flag) {
  if (auto h = installed<FileDialogHookProc>(PROP_FileDialogHook)) return (*h)(title, file, extensions, flag);
  DialogRequest r;
  r.kind = DialogKind::FileDialog;
  r.title = opt(title);
  r.file = CLIP(file.get());
  const bool folderChooser = (flag & FILE_Directory) != 0;
  r.folder = dialogFolder(r.file, folderChooser);
  r.extensions = opt(extensions);
  r.flag = flag;
  for (;;) {
    DialogAnswer a = ask(r);
    if (!a.result) return false;
    // When the answer names no file, the file in the request stands.
    const std::string chosen = a.file ? *a.file : r.file;
    // A mask names no file: the box lists what it matches, in the folder
    // it names, and stays open.
    if (!folderChooser && isFileMask(chosen)) {
      // For an answer of "*.csv" the request now offers that mask in PATH() and is asked again.
      r.file = chosen;
      r.folder = dialogFolder(chosen, false);
      continue;
    }
    // The caller's variable is written only when the responder returned a file.
    if (a.file) file.set(*a.file);
    return true;
  }
}

bool isFileMask(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

long COLORDIALOG(std::optional<std::string_view> title, long& color, long flag) {
  if (auto h = installed<ColorDialogHookProc>(PROP_ColorDialogHook)) return (*h)(title, color, flag);
  DialogRequest r;
  r.kind = DialogKind::ColorDialog;
  r.title = opt(title);
  r.color = color;
  r.flag = flag;
  DialogAnswer a = ask(std::move(r));
  // The colour is written back only when the dialog was accepted and a colour came with the
  // answer.
  if (a.result && a.color) color = *a.color;
  return a.result;
}

bool FONTDIALOGA(std::optional<std::string_view> title, AnyRef typeface, long* size, long* color, long* style,
                 long* charset, long flag) {
  if (auto h = installed<FontDialogHookProc>(PROP_FontDialogHook))
    return (*h)(title, typeface, size, color, style, charset, flag);
  DialogRequest r;
  r.kind = DialogKind::FontDialog;
  r.title = opt(title);
  r.font.typeface = CLIP(typeface.get());
  if (size) r.font.size = *size;
  if (color) r.font.color = *color;
  if (style) r.font.style = *style;
  if (charset) r.font.charset = *charset;
  // Tells the responder whether a charset should be offered; FONTDIALOG passes none.
  r.hasCharset = charset != nullptr;
  r.flag = flag;
  DialogAnswer a = ask(std::move(r));
  if (!a.result) return false;
  // Accepted without a font, the caller's values stay as they were.
  if (a.font) {
    typeface.set(a.font->typeface);
    if (size) *size = a.font->size;
    if (color) *color = a.font->color;
    if (style) *style = a.font->style;
    if (charset) *charset = a.font->charset;
  }
  return true;
}

bool FONTDIALOG(std::optional<std::string_view> title, AnyRef typeface, long* size, long* color, long* style,
                long flag) {
  return FONTDIALOGA(title, typeface, size, color, style, nullptr, flag);
}

bool PRINTERDIALOG(std::optional<std::string_view> title, long flag) {
  if (auto h = installed<PrinterDialogHookProc>(PROP_PrinterDialogHook)) return (*h)(title, flag);
  DialogRequest r;
  r.kind = DialogKind::PrinterDialog;
  r.title = opt(title);
  r.flag = flag;
  DialogAnswer a = ask(std::move(r));
  if (!a.result) return false;
  // An accepted answer that names a printer makes it the current printer.
  if (a.printer) setPrinter(*a.printer);
  return true;
}

// ---------------------------------------------------------------- responders

const char* dialogName(DialogKind k) {
  switch (k) {
    case DialogKind::Message: return "MESSAGE";
    case DialogKind::Stop: return "STOP";
    case DialogKind::Halt: return "HALT";
    case DialogKind::FileDialog: return "FILEDIALOG";
    case DialogKind::ColorDialog: return "COLORDIALOG";
    case DialogKind::FontDialog: return "FONTDIALOG";
    case DialogKind::PrinterDialog: return "PRINTERDIALOG";
    case DialogKind::Popup: return "POPUP";
  }
  return "";
}

DialogAnswer defaultAnswer(const DialogRequest& r) {
  // Message, Stop and Halt press their default button or the set's first; a file dialog accepts
  // only a non-empty name that is not a mask (a folder chooser takes masks too); a popup chooses
  // nothing; the others accept with 1.
  DialogAnswer a;
  switch (r.kind) {
    case DialogKind::Message:
    case DialogKind::Stop:
    case DialogKind::Halt:
      a.result = r.defaultButton ? r.defaultButton : r.buttons.first();
      break;
    case DialogKind::FileDialog:
      a.result = r.file.empty() || (!(r.flag & FILE_Directory) && isFileMask(r.file)) ? 0 : 1;
      break;
    case DialogKind::Popup:
      a.result = 0;
      break;
    default:
      a.result = 1;
      break;
  }
  return a;
}

DialogAnswer StandardErrorResponder::answer(const DialogRequest& r) {
  // shown counts every request; only the three message kinds are printed to stderr, as "program:
  // caption: text".
  ++shown;
  if (r.kind == DialogKind::Message || r.kind == DialogKind::Stop || r.kind == DialogKind::Halt) {
    // Only the box's own line breaks ('|') start a line: one a name brought in is written escaped.
    std::string text = win::escapeForLine(r.text);
    for (char& c : text)
      if (c == '|') c = '\n';
    std::fprintf(stderr, "%s: %s%s%s\n", program_.c_str(), win::escapeForLine(r.caption.value_or("")).c_str(),
                 r.caption ? ": " : "", text.c_str());
  }
  return defaultAnswer(r);
}

namespace {
// The 1-based entry of a popup whose text without '&' is the item; 0 when
// there is none or it cannot be chosen.
long popupEntryNamed(const std::vector<PopupEntry>& entries, std::string_view item) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string t;
    for (char c : entries[i].text)
      if (c != '&') t += c;
    // The first entry whose text matches decides; a disabled or separator match gives 0 rather
    // than trying later entries.
    if (t == item) return entries[i].enabled && entries[i].text != "-" ? static_cast<long>(i) + 1 : 0;
  }
  return 0;
}
}  // namespace

PopupChooser& popupChooser() {
  static PopupChooser chooser;
  return chooser;
}

long choosePopup(const std::vector<PopupEntry>& entries) {
  long chosen = 0;
  // A chooser, when one has been set, takes over from the responder.
  if (const PopupChooser& c = popupChooser()) {
    chosen = c(entries);
  } else {
    DialogRequest r;
    r.kind = DialogKind::Popup;
    r.entries = entries;
    chosen = ask(std::move(r)).result;
  }
  // An out-of-range, disabled or separator choice becomes 0.
  if (chosen < 1 || chosen > static_cast<long>(entries.size())) return 0;
  const PopupEntry& e = entries[static_cast<std::size_t>(chosen - 1)];
  return e.enabled && e.text != "-" ? chosen : 0;
}

long POPUP(std::string_view menu) {
  std::vector<PopupEntry> entries;
  std::vector<long> items;  // the item number of each entry, 0 for a separator
  long n = 0;
  // For "&Open|-|~&Save|E&xit" this builds four entries with item numbers 1, 0, 2, 3; choosing
  // entry 4 returns 3, and entry 3 is disabled, so it returns 0.
  for (std::size_t start = 0;;) {
    std::size_t bar = menu.find('|', start);
    std::string_view text = menu.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    PopupEntry e;
    // Only an entry that is exactly "-" is a separator; a leading '~' disables an entry and is
    // removed.
    if (text == "-") {
      e.text = "-";
      e.enabled = false;
      items.push_back(0);
    } else {
      if (!text.empty() && text.front() == '~') {
        e.enabled = false;
        text.remove_prefix(1);
      }
      e.text = std::string(text);
      items.push_back(++n);
    }
    entries.push_back(std::move(e));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  long chosen = choosePopup(entries);
  return chosen ? items[static_cast<std::size_t>(chosen - 1)] : 0;
}

DialogAnswer HeadlessResponder::answer(const DialogRequest& r) {
  std::lock_guard lock(mu_);
  calls_.push_back(r);
  // The first scripted answer with no kind or a matching kind is used and removed; answers for
  // other kinds stay queued in order.
  for (auto it = script_.begin(); it != script_.end(); ++it) {
    if (!it->first || *it->first == r.kind) {
      DialogAnswer a = it->second;
      script_.erase(it);
      // A scripted item names a popup entry by its text without '&'; the result becomes that
      // entry's 1-based number.
      if (a.item) a.result = popupEntryNamed(r.entries, *a.item);
      return a;
    }
  }
  return defaultAnswer(r);
}

void HeadlessResponder::script(DialogAnswer a, std::optional<DialogKind> kind) {
  std::lock_guard lock(mu_);
  script_.emplace_back(kind, std::move(a));
}

std::vector<DialogRequest> HeadlessResponder::calls() const {
  std::lock_guard lock(mu_);
  // Returns a copy, so the caller can read it while dialogs continue on other threads.
  return calls_;
}

std::size_t HeadlessResponder::pending() const {
  std::lock_guard lock(mu_);
  return script_.size();
}

void HeadlessResponder::clear() {
  std::lock_guard lock(mu_);
  script_.clear();
  calls_.clear();
}

namespace {
std::mutex gResponderMu;
std::shared_ptr<Responder> gResponder;
}  // namespace

void setResponder(std::shared_ptr<Responder> r) {
  std::lock_guard lock(gResponderMu);
  gResponder = std::move(r);
}

std::shared_ptr<Responder> responder() {
  std::lock_guard lock(gResponderMu);
  // Created lazily, so without setResponder dialogs are answered by script or by defaultAnswer.
  if (!gResponder) gResponder = std::make_shared<HeadlessResponder>();
  return gResponder;
}

}  // namespace rt
