#pragma once
// VXCL, the IDE command utility: one command word per run changes one thing
// in an installed 4GL IDE's set-up (its INI file, redirection file, template
// registry, the environment), runs a program, edits the IDE's INI lists, or,
// with no word, keeps the note/version log.
//
//   vxcl USERMENU AppRef Menu+Text-Sub CommandLine [Parm...] [Version]
//
// runCommand is the program's main procedure: it reads COMMAND(), chooses the
// translation file, dispatches the word and gives the exit status: 0 done,
// 1 failed or cancelled (a box said why), 2 a command line it cannot use.
// The commands reach every text through T(), VXCL's string translator.

#include <string>
#include <string_view>
#include <vector>

#include "translation/lmstrct.h"

namespace vxcl {

inline constexpr int Done = 0;
inline constexpr int Failed = 1;
inline constexpr int Usage = 2;

// VXCL's string translator; every text goes through it.
lm::LMSTRCT& translator();
std::string T(std::string_view text);
// The translation file loaded for this run; empty when none is.
std::string translationFile();

// The picture in the title bar of VXCL's windows, and so of the boxes and
// dialogs over them: the suite's lion, which the loading window of its
// translation file shows too.
inline constexpr const char* kWindowIcon = "Lion.ico";

// True when no display is there: windows are not shown, and a window that
// asks for a person (the INI editor) is refused; the note/version log takes
// its default button.
bool& batchMode();

// The IDE facts found by discovery.
struct Ide {
  std::string editionSection, plainSection;
  std::string root;     // no trailing backslash
  std::string exeName;  // "ExeName"
  std::string iniFile;  // root\BIN\exe.ini
  std::string redFile;  // root\BIN\code.RED (or its fallback)
};

// One run's command line.
struct CommandLine {
  std::string line;                 // the whole command line
  std::string word;                 // token 1, upper-cased
  std::string folder;               // the current folder
  std::vector<std::string> tokens;  // tokens[0] is the command word as typed
  std::string version = "6";        // set by takeVersion
  Ide ide;

  // Token n (1 = the command word); empty beyond the last.
  std::string token(std::size_t n) const;
  std::size_t count() const { return tokens.size(); }
  // The version rule for a command whose version is the last of its tokens:
  // when token n (n >= first) is a known version it is taken and dropped from
  // the tokens (true); otherwise the version stays "6".
  bool takeVersionAt(std::size_t n);
};

std::vector<std::string> tokenize(std::string_view line);
// A known version: "2", "20", "2.0", "4", "5", "55", "5.5", "6", "60", "6.0" ... "6.3".
bool isVersion(std::string_view text);

// Finds the IDE for cl.version (fills cl.ide); on failure shows the
// "Entry Not Found" box and answers false.
bool findIde(CommandLine& cl);

// The text fits a field of `limit` characters; otherwise a box says what did
// not fit and the answer is false.
bool fits(std::string_view what, const std::string& text, std::size_t limit);

// The commands (each gives the exit status).
int commandReg(CommandLine& cl);
int commandUserMenu(CommandLine& cl);
int commandInclude(CommandLine& cl);
int commandLibSrc(CommandLine& cl);
int commandEnv(CommandLine& cl);
int commandRed(CommandLine& cl);
int commandRun(CommandLine& cl);
int commandEdit(CommandLine& cl);
int workLog();

// The main procedure.
int runCommand();
// The command words and their parameters, one a line (the CMD box's text), for --help.
std::string parameterText();

}  // namespace vxcl
