// Long lists in the IDE tools, run as an installer runs them: whole zevrin
// processes running a command list of 1,000 and of 8,000 COMMENT commands
// (each written just before its run, as an installer writes its list), and
// whole vxcl processes adding one USERMENU entry to an IDE INI that holds
// 1,000 and 8,000 menu entries. A run whose work grows with the list's length
// takes about 8 times as long for the longer list; one that reads the file
// again for every entry takes about 64 times. Each round runs both lengths,
// the one that goes first alternating; the ratio (longer / shorter) is the
// median of the rounds' own ratios (bench.h).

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

namespace fs = std::filesystem;
using bench::runWhole;

constexpr int kShort = 1000;
constexpr int kLong = 8000;

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

std::string commandList(int n) {
  std::string text = "[Zevrin]\r\nNumCommands=" + std::to_string(n) + "\r\n";
  for (int i = 1; i <= n; ++i)
    text += "[Zevrin" + std::to_string(i) + "]\r\nCommand1=COMMENT\r\nCommand2=Step " + std::to_string(i) +
            " of the set-up\r\n";
  return text;
}

double zevrinList(const fs::path& dir, int n) {
  const fs::path list = dir / ("list" + std::to_string(n) + ".ini");
  fs::remove_all(dir / "state");  // the log: each run starts one
  writeText(list, commandList(n));
  return runWhole({LM_ZEVRIN, "INI", list.string()}, "zevrin");
}

std::string ideIni(int n) {
  std::string menus = "[User Menus]\r\n", apps = "[User Applications]\r\n";
  for (int i = 1; i <= n; ++i) {
    const std::string tag = "TOOL" + std::to_string(i);
    menus += std::to_string(i) + "=A&ccessories/Tool " + std::to_string(100000 + i) + "|" + tag + "\r\n";
    apps += tag + "=C:\\Tools\\" + tag + ".exe\r\n";
  }
  return "[Paths]\r\nLibsrc=C:\\C60\\LIBSRC\r\n" + menus + apps;
}

double vxclUserMenu(const fs::path& dir, int n) {
  const fs::path ini = dir / ("c" + std::to_string(n)) / "C60" / "BIN" / "C60EE.ini";
  fs::create_directories(ini.parent_path());
  writeText(ini, ideIni(n));
  ::setenv("LM_DRIVE_C", (dir / ("c" + std::to_string(n))).c_str(), 1);
  return runWhole({LM_VXCL, "USERMENU", "NEWTOOL", "Accessories-New+Tool", "C:\\Tools\\New.exe"}, "vxcl");
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("lm_idelists_bench_" + std::to_string(getpid()));
  fs::create_directories(dir / "home");
  ::setenv("LM_BACKEND", "headless", 1);
  ::setenv("LM_HOME", (dir / "home").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  ::unsetenv("LM_WIN_INI");
  ::unsetenv("LM_WIN9X");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  writeText(dir / "home" / "WIN.INI", "[Clarion 6.0  Enterprise Edition]\r\nRoot=C:\\C60\r\nExeName=C60EE\r\n");

  constexpr int kRounds = 3;
  bench::Samples listShort, listLong, menuShort, menuLong;
  for (int round = 0; round < kRounds; ++round) {
    bench::alternate(round, [&] { listLong.add(zevrinList(dir, kLong)); },
                     [&] { listShort.add(zevrinList(dir, kShort)); });
    bench::alternate(round, [&] { menuLong.add(vxclUserMenu(dir, kLong)); },
                     [&] { menuShort.add(vxclUserMenu(dir, kShort)); });
  }
  fs::remove_all(dir);
  std::printf("medians of %d rounds, whole processes, seconds\n", kRounds);
  std::printf("%-28s %8s %8s\n", "", "1,000", "8,000");
  std::printf("%-28s %8.3f %8.3f\n", "zevrin INI (COMMENT list)", listShort.median(), listLong.median());
  std::printf("%-28s %8.3f %8.3f\n", "vxcl USERMENU (menu list)", menuShort.median(), menuLong.median());
  bench::printRatio("zevrin_list", listLong.ratios(listShort));
  bench::printRatio("vxcl_usermenu", menuLong.ratios(menuShort));
  return 0;
}
