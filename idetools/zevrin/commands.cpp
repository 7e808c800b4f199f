// The commands: what each command word does with its parameters.

#include <map>
#include <string>

#include "idetools/vxcl/envvar.h"
#include "idetools/zevrin/zevrin.h"
#include "platform/rt/string.h"
#include "platform/win/shell.h"
#include "platform/win/window.h"

namespace zevrin {
namespace {

std::string systemError(win::DWORD code) {
  return std::string(kErrorMark) + std::to_string(code) + ": " + win::systemErrorText(code);
}

// A close request that the target has not taken by then is reported.
constexpr win::UINT kCloseTimeoutMs = 5000;

}  // namespace

void Run::require(std::initializer_list<const std::string*> params) {
  for (const std::string* p : params)
    if (rt::CLIP(*p).empty()) ShowUsage();
}

void Run::ExecCommand() {
  using Action = void (Run::*)();
  struct Entry {
    Action action;
    bool logFirst;
  };
  static const std::map<std::string, Entry> commands = {
      {"BRINGTOFRONT", {&Run::windowCommand, true}},
      {"CLOSE", {&Run::windowCommand, true}},
      {"COMMENT", {nullptr, true}},
      {"ENV", {&Run::environmentCommand, true}},
      {"ENVIRONMENT", {&Run::environmentCommand, true}},
      {"MENU", {&Run::menuCommand, true}},
      {"RED", {&Run::AddRedPath, true}},
      {"RESETLOG", {nullptr, false}},
      {"RUN", {&Run::runProgram, true}},
      {"SENDMESSAGE", {&Run::windowCommand, true}},
      {"SHOWWINDOW", {&Run::windowCommand, true}},
      {"TEMPLATE", {&Run::RegisterTemplate, true}},
  };
  auto it = commands.find(rt::CLIP(cmd.word));
  if (it == commands.end()) ShowUsage();
  if (it->second.logFirst) {
    WriteLogLine();
  } else {
    // RESETLOG: a new log holding its own line only.
    appendLog(logMessage, true);
  }
  if (it->second.action) (this->*it->second.action)();
}

// The window is the top-level window whose title is P1 without its trailing blanks.
void Run::windowCommand() {
  const std::string word = rt::CLIP(cmd.word);
  if (word == "BRINGTOFRONT") {
    require({&cmd.p1});
  } else {
    require({&cmd.p1, &cmd.p2});
  }
  // A state that is no number is refused rather than read as 0, which hides the window.
  long number = rt::toLong(cmd.p2);
  if (word == "SHOWWINDOW" && (!rt::NUMERIC(rt::CLIP(cmd.p2)) || number < win::SW_HIDE || number > win::SW_FORCEMINIMIZE))
    ShowUsage();

  std::string title = rt::CLIP(cmd.p1);
  win::HWND w = win::FindWindowA(nullptr, title.c_str());
  if (!w) {
    writeErrorLine(std::string(kErrorMark) + "\"" + title + "\" not found.");
    return;
  }
  if (word == "BRINGTOFRONT") {
    win::ShowWindow(w, win::SW_SHOWMINIMIZED);
    win::ShowWindow(w, win::SW_RESTORE);
  } else if (word == "SHOWWINDOW") {
    win::ShowWindow(w, static_cast<int>(number));
  } else if (word == "CLOSE") {
    if (!win::EndTask(w, win::FALSE, number != 0 ? win::TRUE : win::FALSE)) writeErrorLine(systemError(win::GetLastError()));
  } else if (word == "SENDMESSAGE") {
    // Only the close request crosses to another program; a message that
    // carries pointers would reach the target as numbers it cannot use.
    std::uintptr_t answer = 0;
    if (!win::SendMessageTimeoutA(w, static_cast<win::UINT>(number), static_cast<win::WPARAM>(rt::toNumber(cmd.p3)),
                                  static_cast<win::LPARAM>(rt::toNumber(cmd.p4)), win::SMTO_ABORTIFHUNG, kCloseTimeoutMs,
                                  &answer))
      writeErrorLine(systemError(win::GetLastError()));
  }
}

void Run::environmentCommand() {
  require({&cmd.p1, &cmd.p2});
  std::string error;
  if (vxcl::appendToEnvironment(rt::CLIP(cmd.p1), rt::CLIP(cmd.p2), error, true) != vxcl::EnvResult::Failed) return;
  // A start-up file that cannot be opened or written ends the run with the
  // usage box, its log line saying why.
  if (vxcl::olderFamily()) {
    logMessage = error;
    ShowUsage();
  }
  writeErrorLine(std::string(kErrorMark) + error);
}

// The whole of P1 names the program or document.
void Run::runProgram() {
  require({&cmd.p1});
  std::string target = rt::CLIP(cmd.p1);
  win::HINSTANCE r = win::ShellExecuteA(0, nullptr, target.c_str(), nullptr, "", win::SW_SHOWNORMAL);
  constexpr win::DWORD kNoAssociation = 1155;
  if (r <= 32) writeErrorLine(systemError(r == win::SE_ERR_NOASSOC ? kNoAssociation : static_cast<win::DWORD>(r)));
}

}  // namespace zevrin
