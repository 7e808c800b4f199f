#pragma once
// The runtime's small system statements: the registry (GETREG), folders
// (MKDIR), the mouse cursor (SETCURSOR), help (HELP) and YIELD.
//
//   std::string docs = rt::GETREG(rt::REG_LOCAL_MACHINE,
//       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common Documents");
//   if (!rt::EXISTS(folder)) rt::MKDIR(folder);
//
// No help viewer exists here: HELP records each request (helpRequests) and,
// when an HTML page is shipped beside the help file (LMEV.HLP -> LMEV.html),
// opens it with the desktop's viewer. SETCURSOR keeps the cursor the program
// asked for, for a presentation backend to show.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

inline constexpr unsigned long REG_CLASSES_ROOT = 0x80000000;
inline constexpr unsigned long REG_CURRENT_USER = 0x80000001;
inline constexpr unsigned long REG_LOCAL_MACHINE = 0x80000002;
inline constexpr unsigned long REG_USERS = 0x80000003;

// The value as text (a REG_DWORD as its decimal number); blank when the key
// or the value is missing. A REG_EXPAND_SZ comes back unexpanded.
std::string GETREG(unsigned long root, std::string_view key, std::string_view value = {});

// Creates one folder (its parent must exist). False, with the runtime's
// error set, when it cannot; an existing folder is an error too (5).
bool MKDIR(std::string_view folder);
// Creates the folder and every missing folder above it; true when the whole
// chain exists afterwards.
bool makeFolderChain(std::string_view folder);

// SETCURSOR(cursor): the process's cursor ("" or omitted: the default one);
// CURSOR_Wait is the busy one.
inline constexpr const char* CURSOR_Wait = "~Wait";
void SETCURSOR(std::optional<std::string_view> cursor = std::nullopt);
std::string currentCursor();

// HELP(file) names the help file; HELP(file, context) or HELP(context) with
// a file named asks for a topic ("~ABOUT", "Contents", ...).
struct HelpRequest {
  std::string file, context;
};
void HELP(std::optional<std::string_view> file, std::optional<std::string_view> context = std::nullopt);
std::vector<HelpRequest> helpRequests();
void clearHelpRequests();

// Lets other threads run.
void YIELD();

// What closing the application frame does first: EVENT:CloseDown to every
// other thread that has a window open (the MDI children and the windows they
// opened), then waits for each of those threads to end.
void closeDownOtherThreads(std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace rt
