// The source import as a user runs it, against GNU xgettext doing comparable
// work on the same files: a generated project of 40 4GL sources of 100 to
// 20,000 lines shaped like real ones (windows with prompts, entries, lists
// with FROM and FORMAT strings, buttons with tips, menus, messages, comments,
// continuation lines, and mostly code that holds no text), imported by one
// whole `lmsm import-source` process into a new language file, and extracted
// by one whole xgettext process (its Python lexer reads single-quoted
// literals; one keyword per label of the import's built-in map) into a .pot
// file. Start-up is included on both sides. Each round runs both, the side
// that goes first alternating, each after a sync; the ratio is the median of
// the rounds' own ratios (bench.h).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/whole_process.h"

namespace {

using bench::runWhole;

const char* const kLabels[] = {"APPLICATION", "BUTTON", "CHECK",   "COMBO",       "ENTRY",  "EQUATE",
                               "FORMAT",      "FROM",   "GROUP",   "HLP",         "ICON",   "IMAGE",
                               "ITEM",        "MENU",   "MERGE",   "MERGESTRING", "MESSAGE", "MSG",
                               "OPTION",      "PROMPT", "PSTRING", "RADIO",       "SPIN",   "STRING",
                               "TAB",         "TIP",    "TRANSLATESTRING", "WALLPAPER", "WINDOW"};

// A procedure of a generated source: one window (about 22 lines) and its
// code (about 40 lines, a few with texts). `k` makes its texts its own; `w`
// picks words so that some texts recur across procedures and files, as real
// captions do.
std::string procedure(const std::string& k, unsigned w) {
  static const char* const words[] = {"Customer", "Invoice", "Order", "Product", "Supplier", "Payment", "Stock",
                                      "Address",  "Account", "Report"};
  const std::string a = words[w % 10], b = words[(w / 10) % 10];
  std::string s;
  s += "!----------------------------------------------------------------------\r\n";
  s += "Update" + k + " PROCEDURE                          ! maintains the " + a + " file\r\n";
  s += "LocalRequest         LONG,AUTO\r\n";
  s += "Total" + k + "          DECIMAL(11,2)\r\n";
  s += "QuickWindow WINDOW('Update the " + a + " " + k + "'),AT(,,358,198),FONT('MS Sans Serif',8,,),IMM, |\r\n";
  s += "         HLP('~Update" + a + "'),SYSTEM,GRAY,DOUBLE,MDI\r\n";
  s += "       MENUBAR\r\n";
  s += "         MENU('&File'),USE(?FileMenu)\r\n";
  s += "           ITEM('&Print " + b + "...'),USE(?PrintItem),MSG('Print the " + b + " list')\r\n";
  s += "           ITEM('E&xit'),USE(?Exit),MSG('Close the window')\r\n";
  s += "         END\r\n";
  s += "       END\r\n";
  s += "       SHEET,AT(4,4,350,172),USE(?CurrentTab)\r\n";
  s += "         TAB('&General'),USE(?Tab:1)\r\n";
  s += "           PROMPT('&" + a + " Code:'),AT(8,20),USE(?CUS:Code:Prompt)\r\n";
  s += "           ENTRY(@s20),AT(61,20,84,10),USE(CUS:Code),MSG('The " + a + "''s code " + k + "'),TIP('Unique code')\r\n";
  s += "           PROMPT('&Name:'),AT(8,34),USE(?CUS:Name:Prompt)\r\n";
  s += "           ENTRY(@s40),AT(61,34,164,10),USE(CUS:Name),REQ\r\n";
  s += "           CHECK('&Active " + b + "'),AT(61,48),USE(CUS:Active),VALUE('Y','N')\r\n";
  s += "           LIST,AT(8,62,300,80),USE(?List),IMM,FROM('Open|#O|Closed|#C|On hold " + k + "|#H'), |\r\n";
  s += "             FORMAT('80L(2)|M~" + a + "~@s20@60R(2)|M~Amount " + k + "~@n-14.2@' & |\r\n";
  s += "             '40L(2)|M~State~@s1@')\r\n";
  s += "         END\r\n";
  s += "       END\r\n";
  s += "       BUTTON('&OK'),AT(250,180,50,14),USE(?OK),DEFAULT,TIP('Save the " + a + " and close')\r\n";
  s += "       BUTTON('Cancel'),AT(304,180,50,14),USE(?Cancel),TIP('Close without saving')\r\n";
  s += "     END\r\n";
  s += "  CODE\r\n";
  s += "  GlobalErrors.SetProcedureName('Update" + k + "')\r\n";
  s += "  IF Access:Customer.Open() THEN RETURN.                ! the file may be in use\r\n";
  s += "  OPEN(QuickWindow)\r\n";
  s += "  LocalRequest = GlobalRequest\r\n";
  s += "  ACCEPT\r\n";
  s += "    CASE EVENT()\r\n";
  s += "    OF EVENT:OpenWindow\r\n";
  s += "      SELECT(?CUS:Code)\r\n";
  s += "    OF EVENT:Accepted\r\n";
  s += "      CASE FIELD()\r\n";
  s += "      OF ?OK\r\n";
  s += "        IF CUS:Code = ''\r\n";
  s += "          MESSAGE('Please enter a code for this " + a + ".','Missing " + b + "',ICON:Exclamation)\r\n";
  s += "          SELECT(?CUS:Code)\r\n";
  s += "          CYCLE\r\n";
  s += "        END\r\n";
  s += "        Total" + k + " = CUS:Amount * CUS:Rate + CUS:Fee  ! the running total\r\n";
  s += "        IF Access:Customer.Update() = Level:Benign\r\n";
  s += "          POST(EVENT:CloseWindow)\r\n";
  s += "        ELSE\r\n";
  s += "          MESSAGE('The " + a + " could not be saved: ' & ERROR(),'Save Error',ICON:Hand)\r\n";
  s += "        END\r\n";
  s += "      OF ?Cancel\r\n";
  s += "        POST(EVENT:CloseWindow)\r\n";
  s += "      END\r\n";
  s += "    OF EVENT:CloseWindow\r\n";
  s += "      BREAK\r\n";
  s += "    END\r\n";
  s += "  END\r\n";
  s += "  CLOSE(QuickWindow)\r\n";
  s += "  Access:Customer.Close()\r\n";
  s += "  RETURN\r\n";
  s += "\r\n";
  return s;
}

// The project's 40 files, 100 to 20,000 lines, most of them small.
std::vector<std::string> makeProject(const std::filesystem::path& dir, long& lines) {
  std::vector<std::string> files;
  lines = 0;
  unsigned serial = 0;
  for (int f = 0; f < 40; ++f) {
    const long want = f < 20 ? 100 + 200 * f : f < 36 ? 4000 + 400 * (f - 20) : 20000;
    std::string text = "  MEMBER('app.clw')\r\n\r\n  MAP\r\n  END\r\n\r\n";
    long have = 5;
    while (have < want) {
      const std::string k = std::to_string(f) + "_" + std::to_string(++serial);
      text += procedure(k, serial * 7);
      have += 62;
    }
    lines += have;
    const std::string name = (dir / ("module" + std::to_string(f) + ".clw")).string();
    std::ofstream(name, std::ios::binary) << text;
    files.push_back(name);
  }
  return files;
}

double ours(const std::filesystem::path& dir, const std::vector<std::string>& files) {
  std::filesystem::remove(dir / "bench.ltf");
  std::vector<std::string> args{LM_LMSM, "-q", "--data-folder", (dir / "home").string(), "import-source"};
  args.insert(args.end(), files.begin(), files.end());
  args.push_back("--langfile");
  args.push_back((dir / "bench.ltf").string());
  return runWhole(args, "lmsm");
}

double xgettext(const std::filesystem::path& dir, const std::vector<std::string>& files) {
  std::vector<std::string> args{"xgettext", "--language=Python", "--from-code=ISO-8859-1", "-o",
                                (dir / "bench.pot").string()};
  for (const char* l : kLabels) args.push_back(std::string("--keyword=") + l);
  args.insert(args.end(), files.begin(), files.end());
  return runWhole(args, "xgettext");
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / ("lm_import_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  long lines = 0;
  const std::vector<std::string> files = makeProject(dir, lines);
  ::setenv("LM_BACKEND", "headless", 1);

  constexpr int kRounds = 5;
  bench::Samples a, b;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      a.add(ours(dir, files));
      b.add(xgettext(dir, files));
    } else {
      b.add(xgettext(dir, files));
      a.add(ours(dir, files));
    }
  }
  std::filesystem::remove_all(dir);
  std::printf("%zu files, %ld source lines   (medians of %d rounds, whole processes)\n", files.size(), lines, kRounds);
  std::printf("%-9s %10s\n", "side", "seconds");
  std::printf("%-9s %10.3f\n", "import", a.median());
  std::printf("%-9s %10.3f\n", "xgettext", b.median());
  std::printf("ratio import: %.2f\n", a.ratioTo(b));
  return 0;
}
