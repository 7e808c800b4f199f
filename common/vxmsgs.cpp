/*
 * Holds support code shared by two programs. VXHooks registers seven runtime hooks whose lambdas
 * send boxes and dialogs to the engine's translating calls, and releases them on destruction. Path
 * helpers accept both separators and clip trailing blanks before they work. The data-folder
 * functions read a shell folder from the registry, create maker, program and sub folders under it,
 * and moveFile puts a file there. GetSystemLocales builds a sorted locale list in a local queue
 * before it replaces the caller's rows.
 */
#include "common/vxmsgs.h"

#include <vector>

#include "platform/rt/file.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/system.h"
#include "platform/rt/window.h"
#include "platform/win/chars.h"
#include "platform/win/nls.h"
#include "platform/win/registry.h"
#include "platform/win/system.h"
#include "translation/lmpicct.h"

namespace lm {

// ---- hooks ----

VXHooks::VXHooks(LMTYPPICCT& engine) : engine_(engine) {
  // The lambdas capture this pointer, so the engine must outlive the hooks object.
  LMTYPPICCT* e = &engine_;
  MessageHook = rt::messageHook([e](std::string_view text, std::optional<std::string_view> caption,
                                    std::optional<std::string_view> icon, std::optional<rt::ButtonSet> buttons,
                                    long deflt, long style) {
    return e->TMESSAGE(text, caption, icon, buttons, deflt, style);
  });
  StopHook = rt::stopHook([e](std::optional<std::string_view> text) { e->TSTOP(text); });
  HaltHook = rt::haltHook([e](long code, std::optional<std::string_view> text) { e->THALT(code, text); });
  ColorDialogHook = rt::colorDialogHook([e](std::optional<std::string_view> title, long& color, long flag) {
    return e->TCOLORDIALOG(title, color, flag);
  });
  FileDialogHook = rt::fileDialogHook([e](std::optional<std::string_view> title, rt::AnyRef file,
                                          std::optional<std::string_view> extensions, long flag) {
    // The engine's numeric answer becomes the bool the runtime's hook expects.
    return e->TFILEDIALOG(title, file, extensions, flag) != 0;
  });
  FontDialogHook = rt::fontDialogHook([e](std::optional<std::string_view> title, rt::AnyRef typeface, long* size,
                                          long* color, long* style, long* charset, long flag) {
    // A small hidden window owns the dialog, so that it opens over the program
    // even when the calling thread has no window of its own.
    rt::Window owner(
        rt::WINDOW().at(0, 0, 10, 10).prop(rt::PROP_Hide, "1").controls({rt::PROGRESS(1).at(0, 0, 10, 10)}));
    owner.OPEN();
    // With no title given, the dialog gets "Select A Font".
    BYTE r = e->TFONTDIALOG(title ? title : std::optional<std::string_view>("Select A Font"), typeface, size, color,
                            style, charset, flag);
    // The owner is closed only after the dialog returns, so it stays in place for the dialog's
    // whole life.
    owner.CLOSE();
    return r != 0;
  });
  PrinterDialogHook = rt::printerDialogHook(
      [e](std::optional<std::string_view> title, long flag) { return e->TPRINTERDIALOG(title, flag) != 0; });
}

VXHooks::~VXHooks() {
  // Every one of the seven hooks made in the constructor is released here.
  for (long h : {MessageHook, StopHook, HaltHook, ColorDialogHook, FileDialogHook, FontDialogHook, PrinterDialogHook})
    rt::releaseHook(h);
}

void VXHooks::install() {
  engine_.INITHOOKS(MessageHook, StopHook, HaltHook, ColorDialogHook, FileDialogHook, FontDialogHook,
                    PrinterDialogHook);
  engine_.SETHOOKS(0);
}

// ---- paths ----

bool isSeparator(char c) { return c == '\\' || c == '/'; }

namespace {

bool isDots(std::string_view p) { return p == "." || p == ".."; }

}  // namespace

void SetTrailingSlash(std::string& path, rt::BYTE add) {
  // Clipping first keeps trailing blanks from hiding a final separator. For example, "C:\Data"
  // with add 1 gives "C:\Data\", "C:/x/" with add 0 gives "C:/x", and any other add value only
  // clips the path.
  path = rt::CLIP(path);
  bool ends = !path.empty() && isSeparator(path.back());
  if (add == 1 && !ends) path += rt::pathSeparator(path);
  if (add == 0 && ends) path.pop_back();
}

std::string PathJoin(std::string_view folder, std::string_view name) { return rt::joinPath(rt::CLIP(folder), name); }

long ClippedLength(std::string_view text) { return static_cast<long>(rt::CLIP(text).size()); }

std::string CurrentDirWithSlash() {
  std::string dir = rt::CLIP(rt::SHORTPATH());
  SetTrailingSlash(dir, 1);
  return dir;
}

std::string DirectoryPart(std::string_view path) {
  std::string p = rt::CLIP(path);
  // A path already ending in a separator, or "." or "..", is treated as a folder. Otherwise the
  // cut falls after the last separator of either kind, so "/home/me/DictFile.ldf" gives
  // "/home/me/".
  if ((!p.empty() && isSeparator(p.back())) || isDots(p)) return p;
  std::size_t cut = p.find_last_of("\\/");
  if (cut != std::string::npos) return p.substr(0, cut + 1);
  return CurrentDirWithSlash();
}

std::string FileNamePart(std::string_view path) {
  std::string p = rt::CLIP(path);
  if (p.empty() || isSeparator(p.back()) || isDots(p)) return {};
  std::size_t cut = p.find_last_of("\\/");
  // A bare name with no separator gives blank, the same as a folder.
  return cut == std::string::npos ? std::string() : p.substr(cut + 1);
}

// ---- shell folders and data files ----

std::string ShellFolder(std::string_view valueName, rt::BYTE currentUser) {
  // The registry value is truncated to 256 characters.
  return rt::GETREG(currentUser == 1 ? rt::REG_CURRENT_USER : rt::REG_LOCAL_MACHINE, win::kShellFoldersKey,
                    valueName)
      .substr(0, 256);
}

std::string MakeShellDataFolder(std::string_view valueName, std::string_view maker, std::string_view program,
                                std::string_view sub, rt::BYTE currentUser, rt::BYTE noSubFolder) {
  std::string folder = rt::CLIP(ShellFolder(valueName, currentUser));
  if (folder.empty()) return {};
  // The shell folder itself may not exist yet on this disk: the whole chain is made.
  std::string path = folder;
  SetTrailingSlash(path, 1);
  path += maker;
  // Each level is made only if the one before it succeeded, and ok carries the first failure
  // through to the blank result.
  bool ok = rt::makeFolderChain(path);
  if (ok) {
    path += rt::pathSeparator(path);
    path += program;
    ok = rt::makeFolderChain(path);
  }
  // The sub level is skipped when noSubFolder is not 0 or when sub is blank.
  if (ok && noSubFolder == 0 && !rt::CLIP(sub).empty()) {
    path += rt::pathSeparator(path);
    path += sub;
    ok = rt::makeFolderChain(path);
  }
  // The returned folder never ends in a separator.
  SetTrailingSlash(path, 0);
  return ok ? rt::CLIP(path) : std::string();
}

std::string MakeAppDataFolder(std::string_view maker, std::string_view program, std::string_view sub) {
  // AppData is read from the current user's key, while Common Documents below is read from the
  // local machine's.
  return MakeShellDataFolder("AppData", maker, program, sub, 1, 0);
}

std::string MakeCommonDataFolder(std::string_view maker, std::string_view program, std::string_view sub) {
  return MakeShellDataFolder("Common Documents", maker, program, sub, 0, 0);
}

namespace {

// Moves folder\name into target; 0, 'c' or the runtime's error code.
rt::BYTE moveFile(std::string_view target, std::string_view name, std::string source) {
  // source is taken by value, so appending the name here leaves the caller's string as it was.
  SetTrailingSlash(source, 1);
  source += rt::CLIP(name);
  std::string into = rt::CLIP(target);
  if (into.empty() || !rt::EXISTS(source) || !rt::EXISTS(into)) return 'c';
  std::string dest = into;
  SetTrailingSlash(dest, 1);
  dest += rt::CLIP(name);
  // What is already there is the user's: a fresh copy never replaces it.
  if (rt::EXISTS(dest)) return 'c';
  // The file is copied, then the source removed. If removal fails, the copy stays at dest and the
  // error code is still returned.
  if (!rt::copyDataFile(source, dest)) return static_cast<rt::BYTE>(rt::ERRORCODE());
  if (!rt::REMOVE(source)) return static_cast<rt::BYTE>(rt::ERRORCODE());
  return 0;
}

}  // namespace

rt::BYTE CopyDataFile(std::string_view target, std::string_view name, std::string_view source,
                      rt::BYTE showMessage) {
  rt::BYTE r = moveFile(target, name, std::string(source));
  // 'c' means that nothing was attempted, so it never halts, even with showMessage 1.
  if (r != 0 && r != 'c' && showMessage == 1)
    rt::HALT(1, "Unable to copy " + rt::CLIP(name) + " to " + rt::CLIP(target));
  return r;
}

std::string WindowsDirectory() {
  char buf[256];
  win::UINT n = win::GetWindowsDirectoryA(buf, sizeof buf);
  // A result of 256 or more means the buffer was too small, and a failed call returns 0. Both give
  // blank.
  return n < sizeof buf ? rt::CLIP(std::string_view(buf, n)) : std::string();
}

// The result is discarded, so a failed move goes unreported.
void CopyFromWindowsDir(std::string_view target, std::string_view name) { moveFile(target, name, WindowsDirectory()); }

// ---- messages ----

long ShowMessage(std::string_view text, std::string_view caption, rt::BYTE iconKind, rt::BYTE noStyle,
                 rt::BYTE defaultKind, rt::BYTE style) {
  const char* icon = iconKind == 1   ? rt::ICON_Exclamation
                     : iconKind == 2 ? rt::ICON_Question
                     : iconKind == 3 ? rt::ICON_Asterisk
                     : iconKind == 4 ? rt::ICON_Hand
                                     : rt::ICON_None;
  long deflt = defaultKind == 1 ? rt::BUTTON_OK : defaultKind == 2 ? rt::BUTTON_CANCEL : 0;
  // Only styles 0 and 1 pass through, and any other value or noStyle 1 gives style 0.
  long msgStyle = (noStyle == 0 && style <= 1) ? style : 0;
  return rt::MESSAGE(text, caption, icon, rt::BUTTON_OK | rt::BUTTON_CANCEL, deflt, msgStyle);
}

void DisplayControl(long control, rt::BYTE all) {
  // With no target window, nothing is redisplayed.
  rt::Window* w = rt::TARGET();
  if (!w) return;
  if (all == 1)
    w->DISPLAY();
  else
    w->DISPLAY(control);
}

// ---- locales ----

void GetSystemLocales(LocaleQueue& queue, long flags) {
  // Each call has its own work list, so that windows on two threads filling
  // their lists at once never mix their rows.
  LocaleQueue work;
  win::EnumSystemLocalesA(
      [&](const char* localeString) {
        // A null string is treated as blank, and the row is skipped.
        std::string id = rt::CLIP(localeString ? localeString : "");
        if (id.empty()) return true;
        // For "00000409", the last four characters give "0409". An id of four characters or fewer
        // is used whole.
        std::string last4 = win::CharUpperA(id.size() > 4 ? id.substr(id.size() - 4) : id);
        work.LOCALEID = last4;
        // "0409" read as hexadecimal is 0x409, which is 1033, the number passed to the locale
        // queries.
        std::uint32_t lcid = HexToNumber(last4);
        work.LOCALENAME = GetLocaleText(lcid, (flags & 8) ? win::LOCALE_SNATIVECTRYNAME : win::LOCALE_SENGCOUNTRY);
        work.SLANGUAGE = GetLocaleText(lcid, win::LOCALE_SABBREVLANGNAME);
        work.ADD();
        return true;
      },
      (flags & 2) ? win::LCID_SUPPORTED : win::LCID_INSTALLED);
  // Rows are sorted by country name and only then copied into the caller's queue, so its old rows
  // are cleared only once the enumeration has finished.
  work.SORT(rt::by(&LocaleRow::LOCALENAME));
  queue.FREE();
  for (long i = 1; i <= work.RECORDS(); ++i) {
    work.GET(i);
    // Rows with a blank id are left out of the caller's queue.
    if (work.LOCALEID.blank()) continue;
    static_cast<LocaleRow&>(queue) = static_cast<const LocaleRow&>(work);
    queue.ADD();
  }
  // The target window is refreshed only while it is open, so the list shows the new rows.
  if (rt::Window* w = rt::TARGET(); w && w->isOpen()) w->DISPLAY();
}

}  // namespace lm
