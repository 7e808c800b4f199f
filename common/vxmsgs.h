#pragma once
// VX_Msgs: the support module the environment utility and the editor both
// compile in (library lmcommon).
//
//   lm::VXHooks hooks(LMTrn);   // the seven hook procedures, forwarding to the program's engine
//   hooks.install();            // INITHOOKS + SETHOOKS 0: every box and dialog goes through LMTrn
//   std::string data = lm::MakeCommonDataFolder("Vemranox", "VXEnv", "");
//   lm::CopyDataFile(data, "env.tps", start, 1);
//
// Paths: the helpers take "\" and "/" both as separators, so that a path the
// user chose on this disk ("/home/me/DictFile.ldf") splits as a Windows one
// does, and a separator is added in the form the path already uses.

#include <optional>
#include <string>
#include <string_view>

#include "platform/rt/queue.h"
#include "platform/rt/string.h"
#include "platform/rt/types.h"
#include "translation/lmtyppicct.h"

namespace lm {

// ---- hooks ----
// The hook procedures of the program's engine: each forwards its arguments to
// the engine's translating twin, an omitted argument as omitted. Their
// addresses live as long as the object.
class VXHooks {
 public:
  explicit VXHooks(LMTYPPICCT& engine);
  ~VXHooks();
  VXHooks(const VXHooks&) = delete;
  VXHooks& operator=(const VXHooks&) = delete;
  // INITHOOKS with the seven addresses in the engine's order, then SETHOOKS 0.
  void install();
  long MessageHook, StopHook, HaltHook, ColorDialogHook, FileDialogHook, FontDialogHook, PrinterDialogHook;

 private:
  LMTYPPICCT& engine_;
};

// ---- paths ----
bool isSeparator(char c);
// Appends the path's separator ("\" unless the path uses only "/") with add = 1
// unless it ends in one; removes one trailing separator with add = 0.
void SetTrailingSlash(std::string& path, rt::BYTE add);
template <std::size_t N>
void SetTrailingSlash(rt::String<N>& path, rt::BYTE add) {
  std::string p = path.clip();
  SetTrailingSlash(p, add);
  path = p;
}
// folder & separator & name, the separator in the folder's own form.
std::string PathJoin(std::string_view folder, std::string_view name);
long ClippedLength(std::string_view text);
std::string CurrentDirWithSlash();
// "C:\Data\Dict.ldf" -> "C:\Data\"; a bare name -> CurrentDirWithSlash(); a
// folder ("C:\Data\", ".", "..") unchanged.
std::string DirectoryPart(std::string_view path);
// "C:\Data\Dict.ldf" -> "Dict.ldf"; blank for a folder and for a bare name.
std::string FileNamePart(std::string_view path);

// ---- shell folders and data files ----
// The value under the Shell Folders key of HKCU (currentUser 1) or HKLM; blank when missing.
std::string ShellFolder(std::string_view valueName, rt::BYTE currentUser);
// <shell folder>\maker\program[\sub], each level created when missing (the
// shell folder too). Blank when the registry has no such shell folder or a
// level cannot be created.
std::string MakeShellDataFolder(std::string_view valueName, std::string_view maker, std::string_view program,
                                std::string_view sub, rt::BYTE currentUser, rt::BYTE noSubFolder);
std::string MakeAppDataFolder(std::string_view maker, std::string_view program, std::string_view sub);
std::string MakeCommonDataFolder(std::string_view maker, std::string_view program, std::string_view sub);
// Moves source\name into the target folder: 0 when moved; 'c' (99) when the
// source file or the target folder is missing, or the target already holds a
// file of that name (which is never overwritten); else the runtime's error
// code. With showMessage 1 a failed copy or removal HALTs with
// "Unable to copy <name> to <target>".
rt::BYTE CopyDataFile(std::string_view target, std::string_view name, std::string_view source,
                      rt::BYTE showMessage);
std::string WindowsDirectory();
// Moves a file of that name from the Windows directory into the target
// folder, silently, unless the target already holds one.
void CopyFromWindowsDir(std::string_view target, std::string_view name);

// ---- messages ----
// MESSAGE with the icon of the kind (1 exclamation, 2 question, 3 asterisk,
// 4 hand, else none) and OK + Cancel; default 1 OK, 2 Cancel, else none.
long ShowMessage(std::string_view text, std::string_view caption, rt::BYTE iconKind, rt::BYTE noStyle,
                 rt::BYTE defaultKind, rt::BYTE style);
void DisplayControl(long control, rt::BYTE all);

// ---- locales ----
struct LocaleRow {
  rt::String<25> LOCALENAME;
  rt::String<3> SLANGUAGE;
  rt::CString<9> LOCALEID;  // four upper-case hexadecimal digits, "0409"
};
// A list shows the three fields in this order.
struct LocaleQueue : rt::Queue<LocaleRow> {
  LocaleQueue() : Queue(&LocaleRow::LOCALENAME, &LocaleRow::SLANGUAGE, &LocaleRow::LOCALEID) {}
};
// Fills the queue with the system's locales sorted by country name. flags:
// 2 all supported locales (else the installed ones), 8 native country names
// (else English ones).
void GetSystemLocales(LocaleQueue& queue, long flags);

}  // namespace lm
