// The source import against GNU xgettext: a generated 4GL source of about
// 200,000 lines (windows, menus, messages, lists) imported into a new
// language file, and the same file's literals extracted by xgettext with its
// Python lexer (which reads single-quoted literals), one keyword per label of
// the import's built-in map, into a .pot file. Each side runs three rounds;
// the medians are reported.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "platform/rt/file.h"
#include "platform/rt/program.h"
#include "strmgr/data/datamanagers.h"
#include "strmgr/data/lmsmf.h"
#include "strmgr/procs/processes/importsource.h"
#include "strmgr/procs/processes/lmsmp.h"
#include "strmgr/procs/utilities/lmsmu.h"
#include "translation/library.h"

extern char** environ;

namespace {

using bench::Clock;
using bench::median;
using bench::since;

// About 19 lines a window; 10,500 windows.
std::string makeSource(long& lines) {
  std::string s;
  lines = 0;
  for (int n = 1; n <= 10500; ++n) {
    const std::string k = std::to_string(n);
    const std::string block =
        "Window" + k + "  WINDOW('Window " + k + " title'),AT(,,200,100),GRAY,SYSTEM\r\n"
        "             MENUBAR\r\n"
        "               MENU('&File " + k + "'),USE(?FileMenu)\r\n"
        "                 ITEM('&Open " + k + "'),USE(?OpenItem),MSG('Open a file of window " + k + "')\r\n"
        "                 ITEM('E&xit'),USE(?ExitItem)\r\n"
        "               END\r\n"
        "             END\r\n"
        "             PROMPT('&Name " + k + ":'),AT(8,8),USE(?NamePrompt)\r\n"
        "             ENTRY(@s30),AT(60,8,120),USE(Name),TIP('Type the name for " + k + "')\r\n"
        "             LIST,AT(8,30,180,50),USE(?List),FROM('Red|#1|Green|#2|Blue " + k + "'), |\r\n"
        "               FORMAT('60L(2)|M~Column " + k + "~@s20@40R(2)|M~Total~@n10.2@')\r\n"
        "             BUTTON('&OK'),AT(100,85,40,14),USE(?Ok),TIP('Accept window " + k + "')\r\n"
        "             BUTTON('Cancel'),AT(150,85,40,14),USE(?Cancel)\r\n"
        "           END\r\n"
        "  CODE\r\n"
        "  IF MESSAGE('Really close window " + k + "?','Question',ICON:Question) = BUTTON:Yes\r\n"
        "    Done = 1  ! the user agreed\r\n"
        "  END\r\n"
        "\r\n";
    s += block;
    lines += 19;
  }
  return s;
}

// The labels of the built-in map.
std::vector<std::string> labels() {
  std::vector<std::string> out;
  std::string_view map = lm::builtInLabelMap();
  std::size_t at = 2;
  while (at < map.size()) {
    const std::size_t len = static_cast<unsigned char>(map[at]);
    out.emplace_back(map.substr(at + 1, len));
    at += 1 + len;
    at += 1 + static_cast<unsigned char>(map[at]);  // the type
  }
  return out;
}

double ours(const std::filesystem::path& dir, const std::string& source, long& entries) {
  std::filesystem::remove(dir / "bench.ltf");
  lm::G_LANGFILE = (dir / "bench.ltf").string();
  lm::G_SOU = source;
  auto t0 = Clock::now();
  lm::PRO_IMPORTSOURCE(1);
  const double took = since(t0);
  lm::RELATE_LANGFILE->Open();
  entries = rt::RECORDS(*lm::LANGFILE);
  lm::RELATE_LANGFILE->Close();
  return took;
}

double xgettext(const std::filesystem::path& dir, const std::string& source) {
  std::vector<std::string> args{"xgettext", "--language=Python", "--from-code=ISO-8859-1", "-o",
                                (dir / "bench.pot").string()};
  for (const auto& l : labels()) args.push_back("--keyword=" + l);
  args.push_back(source);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto t0 = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "xgettext", nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "xgettext cannot be started\n");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double took = since(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "xgettext failed\n");
    std::exit(1);
  }
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  auto dir = std::filesystem::temp_directory_path() / ("lm_import_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  long lines = 0;
  const std::string source = (dir / "bench.clw").string();
  std::ofstream(source, std::ios::binary) << makeSource(lines);
  std::filesystem::current_path(dir);  // the import's log and the libraries' INI files go beside the files

  std::vector<double> a, b;
  long entries = 0;
  // The import runs as a program of the libraries runs it, on thread 1.
  rt::runProgram(argc, argv, {lm::translationLibrary(), lm::lmsmfLibrary(), lm::lmsmuLibrary(), lm::lmsmpLibrary()},
                 [&] {
                   lm::G_ISBATCH = 1;
                   lm::G_EXTRACTHOTKEYS = 1;
                   for (int round = 0; round < 3; ++round) {
                     a.push_back(ours(dir, source, entries));
                     b.push_back(xgettext(dir, source));
                   }
                   return 0;
                 });
  std::filesystem::current_path(dir.parent_path());
  std::filesystem::remove_all(dir);
  std::printf("%ld source lines, %ld entries imported   (medians of 3 rounds)\n", lines, entries);
  std::printf("%-9s %10s\n", "side", "seconds");
  std::printf("%-9s %10.3f\n", "import", median(a));
  std::printf("%-9s %10.3f\n", "xgettext", median(b));
  std::printf("ratio import: %.2f\n", median(a) / median(b));
  return 0;
}
