// VXCL's start: the translation file, the tokenizer, the version rule, the
// dispatch of command words and the two help boxes.
#include <algorithm>
#include <array>

#include "idetools/vxcl/vxcl.h"
#include "platform/rt/command.h"
#include "platform/rt/ini.h"
#include "platform/rt/message.h"
#include "platform/rt/path.h"
#include "platform/rt/string.h"
#include "platform/rt/system.h"

namespace vxcl {
namespace {

// The whole command line is a field of this size; a longer one is refused
// rather than cut, since a cut parameter would change the wrong thing.
constexpr std::size_t kLineLimit = 255;

// Set only by chooseTranslationFile once a file is loaded, and cleared by runCommand after KILL;
// until then T hands every text back unchanged.
bool translationLoaded = false;
std::string translationName;

// Chooses VXCL's translation file and loads it: the one WIN.INI names when
// it is a VXCLLang file that exists, else VXCLLang.str in the current folder,
// else the one beside the program. No file is no error: texts stay as written.
void chooseTranslationFile() {
  std::string name = rt::GETINI("VXCL", "LangFile", "");
  // A name from WIN.INI is kept only when it contains "VXCLLang" and the file exists; anything
  // else is dropped and the folders are searched instead.
  if (!name.empty() && name.find("VXCLLang") != std::string::npos && rt::EXISTS(name)) {
    // kept as named
  } else {
    name.clear();
    // The current folder is tried before the program's folder, and the first hit wins. Its full
    // name is written back to WIN.INI so the next run takes it from there.
    for (std::string folder : {rt::SHORTPATH(), rt::programFolder()}) {
      if (!rt::EXISTS(folder + "\\VXCLLang.str")) continue;
      // The backslash is added only when missing, so a folder that already ends in one does not
      // get two.
      if (folder.empty() || folder.back() != '\\') folder += '\\';
      name = folder + "VXCLLang.str";
      rt::PUTINI("VXCL", "LangFile", name);
      break;
    }
  }
  // Reached with an empty name when no folder held the file.
  if (!name.empty() && rt::EXISTS(name)) {
    translator().INIT(name, std::nullopt, lm::flag::Load | lm::flag::Export);
    translationLoaded = true;
    translationName = name;
  } else {
    // Clears the WIN.INI entry, so a name that led nowhere is not tried again.
    rt::PUTINI("VXCL", "LangFile", "");
  }
}

// Shared by the CMD box, which passes each line through T, and by parameterText, which uses them
// untranslated. Changing a line's text therefore changes what the translation file is asked for.
const char* const kParameterLines[] = {
      "No Command - Display version notes window. Called from Accessories menu, this uses the current working "
      "directory.",
      "Version Parameter defaults to 6. Options: are 2,4,5,55 or 6]",
      "EDIT [Version - Defaults to Versiono=6] - Allows you to edit Clarion User Menus, File Types, Open Dialog, "
      "Pick Dialog, and VXCL Translations.",
      "ENV EnvironmentVariable EnvironmnetValue - sets the value of the passed environment variable.",
      "INCLUDE TemplateFile IncludeFile - Adds an include file to a template file, i.e. #IncludeFile#",
      "ABCPATH Path [Version] This will change ABC include file source directory and run clarion.",
      "RED - Section Entry Path [Version] Adds path to [Section] and Entry in Clarion Redirection File",
      "RUN - Commandline [Parm1] [Parm2] etc. - Call ShellExec witht the command line and any parameters.",
      "REG TemplateToRegister [Versions 2/4/5/55/6]",
      "USERMENU AppRef Menu+Display-Menu+Display CommandLine [Parm1+Parm2+Parm3] [Version]",
};
const char* const kParameterNote = "+ becomes a space and- becomes a \"/\" Quotes may also be used to separate items";

// Joins the heading and lines with "|" separators, a double one after the heading. It returns
// Done, because the box was what CMD asked for.
int showParameters() {
  std::string text = "     " + T("Command Line Parameters are:") + "||";
  for (const char* line : kParameterLines) text += "     " + T(line) + "|";
  text += "        " + T(kParameterNote);
  rt::MESSAGE(text, T("VXCL Utility"), std::nullopt, rt::BUTTON_OK);
  return Done;
}

// Reached when the first word names no command, so it returns Usage rather than Done.
int showHelp() {
  static const char* const lines[] = {
      "From the command line you can:",
      "Register a template using DDE",
      "Add Menu Items to the Clarion Environment",
      "Add includes files to a template",
      "Change the source directory for ABC compliant INClude files.",
  };
  std::string text = "The VXInstall is a \"Command Line\" Clarion Utility.";
  for (const char* line : lines) text += "|    " + T(line);
  text += "||" + T("It can also be run from the Run dialog or from an EQUATE(), or used to start Clarion with the "
                   "ABC library folder of one project.");
  rt::MESSAGE(text, "VXInstall", std::nullopt, rt::BUTTON_OK);
  return Usage;
}

// Up to three synonyms share one handler; the slots left unset are null.
struct Command {
  std::array<const char*, 3> words;
  int (*run)(CommandLine&);
};

// Words are compared exactly after upper-casing.
const Command kCommands[] = {
    {{"REG"}, commandReg},
    {{"USERMENU", "MENU"}, commandUserMenu},
    {{"INCLUDE"}, commandInclude},
    {{"LIBSRC", "CLASS", "ABCPATH"}, commandLibSrc},
    {{"ENVIRONMENT", "ENV"}, commandEnv},
    {{"RED", "REDIRECT", "REDIRECTION"}, commandRed},
    {{"RUN"}, commandRun},
    {{"EDIT"}, commandEdit},
    {{"CMD"}, [](CommandLine&) { return showParameters(); }},
};

// Compares in table order and returns the first match, or null when none matches. The word must
// already be upper-cased, as runCommand does.
const Command* findCommand(const std::string& word) {
  for (const Command& c : kCommands)
    for (const char* w : c.words)
      if (w && word == w) return &c;
  return nullptr;
}

}  // namespace

// The same lines without translation and with newlines instead of "|", for plain text output.
std::string parameterText() {
  std::string text = "Command Line Parameters are:\n\n";
  for (const char* line : kParameterLines) text += std::string("  ") + line + "\n";
  return text + "    " + kParameterNote + "\n";
}

// A function-local static, built on first use and shared by T and chooseTranslationFile.
lm::LMSTRCT& translator() {
  static lm::LMSTRCT trn;
  return trn;
}

std::string T(std::string_view text) { return translationLoaded ? translator().TRANSLATESTRING(text) : std::string(text); }

std::string translationFile() { return translationName; }

// Returned by reference so callers can set it; it starts false.
bool& batchMode() {
  static bool batch = false;
  return batch;
}

// Tokens are numbered from 1, with the command word as token 1. Token 0 or a number past the end
// gives an empty string, so a handler can read optional arguments without checking the count.
std::string CommandLine::token(std::size_t n) const { return n >= 1 && n <= tokens.size() ? tokens[n - 1] : ""; }

// The version is reset to "6" first, so a false result leaves the default. Only the last token
// counts, never the command word, and only a known version. Tokens {"REG","a.tpl","55"} with n=3
// give version "55" and leave {"REG","a.tpl"}.
bool CommandLine::takeVersionAt(std::size_t n) {
  version = "6";
  if (n < 2 || n != tokens.size() || !isVersion(tokens[n - 1])) return false;
  version = tokens[n - 1];
  tokens.pop_back();
  return true;
}

// Splits on spaces, with quotes grouping. For example, a"b c"d gives {"b c","d"}: the quote drops
// "a", and the closing quote ends the token mid-word. An empty pair of quotes gives an empty
// token.
std::vector<std::string> tokenize(std::string_view line) {
  // A line of spaces only, or an empty one, becomes empty here and yields no tokens.
  std::size_t end = line.find_last_not_of(' ');
  line = end == std::string_view::npos ? std::string_view() : line.substr(0, end + 1);
  std::vector<std::string> tokens;
  std::string cur;
  bool inToken = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"') {
        tokens.push_back(cur);
        cur.clear();
        quoted = inToken = false;
      } else {
        cur += c;
      }
    } else if (c == ' ') {
      // Runs of spaces produce no empty tokens, because inToken is false after the first space.
      if (inToken) tokens.push_back(cur);
      cur.clear();
      inToken = false;
    } else if (c == '"') {
      // A quote inside a word starts a new token; what came before it is dropped.
      cur.clear();
      quoted = inToken = true;
    } else {
      cur += c;
      inToken = true;
    }
  }
  // Keeps the last token, including one left in an unclosed quote.
  if (inToken) tokens.push_back(cur);
  return tokens;
}

// Matches exactly, so " 6" or "6.4" is not a version.
bool isVersion(std::string_view text) {
  static const char* const known[] = {"2", "20", "2.0", "4", "5", "55", "5.5", "6", "60", "6.0", "6.1", "6.2", "6.3"};
  return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return text == k; });
}

// A text of exactly limit characters fits. A longer one shows its first 80 characters in a warning
// box and returns false.
bool fits(std::string_view what, const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return true;
  rt::MESSAGE(T(what) + " " + T("is longer than") + " " + std::to_string(limit) + " " + T("characters:") + "||" +
                  text.substr(0, 80) + "...",
              T("Command Too Long"), rt::ICON_Exclamation, rt::BUTTON_OK);
  return false;
}

int runCommand() {
  rt::HELP("VXCL.HLP");
  CommandLine cl;
  cl.line = rt::COMMAND();
  cl.folder = rt::SHORTPATH();
  cl.tokens = tokenize(cl.line);
  // The word is trimmed and upper-cased, because findCommand compares it exactly.
  cl.word = cl.tokens.empty() ? std::string() : rt::UPPER(rt::CLIP(rt::LEFT(cl.tokens[0])));
  // Every word may show a box, so the translation file is loaded for each.
  chooseTranslationFile();
  int status;
  // Tested before the length limit, so a line of 300 spaces opens the work log rather than the
  // too-long box.
  if (cl.tokens.empty()) {
    status = workLog();
  } else if (!fits("The command line", cl.line, kLineLimit)) {
    status = Usage;
  } else if (const Command* c = findCommand(cl.word)) {
    status = c->run(cl);
  } else {
    status = showHelp();
  }
  // The translation is unloaded after every command, so another runCommand in the same process
  // loads it afresh.
  if (translationLoaded) {
    translator().KILL();
    translationLoaded = false;
    translationName.clear();
  }
  return status;
}

}  // namespace vxcl
