// A whole-file save while other processes hold many descriptors: the save
// checks that no other program has the file open before it replaces it,
// and that check must not grow with the descriptors other programs hold.
//
// The save is LMTA's: a 20,000-entry language file built beside the target
// through rt::Replacement (CREATE, one stream of ADDs, BUILD) and moved into
// its place. In each round it runs once while 8 child processes hold about
// 19,000 descriptors each (of /dev/null, not of the file), and once while
// they hold none; the ratio is the first to the second (bench.h).

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "translation/lmtyp.h"

namespace {

constexpr int kEntries = 20000;
constexpr int kChildren = 8;
constexpr int kEach = 19000;
const char* kTypes[] = {"STRING", "WINDOW", "PROMPT", "BUTTON", "MENU"};

// A child that holds kEach descriptors of /dev/null when told 'h', closes
// them when told 'r', and ends when told 'q' (or when the benchmark is gone).
// It answers each order with one byte once it is carried out.
class Holder {
 public:
  Holder() {
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::close(down[1]);
      ::close(up[0]);
      serve(down[0], up[1]);
      _exit(0);
    }
    ::close(down[0]);
    ::close(up[1]);
    out_ = down[1];
    in_ = up[0];
  }
  ~Holder() {
    order('q');
    ::close(out_);
    ::close(in_);
    ::waitpid(pid_, nullptr, 0);
  }
  // Carries out an order; false when the child could not.
  bool order(char c) {
    char answer = 0;
    return ::write(out_, &c, 1) == 1 && ::read(in_, &answer, 1) == 1 && answer == 'y';
  }

 private:
  static void serve(int in, int out) {
    int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int first = std::max(std::max(in, out), null) + 1;
    for (char c; ::read(in, &c, 1) == 1 && c != 'q';) {
      bool done = true;
      if (c == 'h')
        for (int fd = first; fd < first + kEach && done; ++fd) done = ::dup2(null, fd) == fd;
      if (c == 'r')
        for (int fd = first; fd < first + kEach; ++fd) ::close(fd);
      char answer = done ? 'y' : 'n';
      if (::write(out, &answer, 1) != 1) break;
    }
  }
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
};

struct Entry {
  std::string lookup, replacement, type;
};

std::vector<Entry> makeEntries() {
  std::vector<Entry> out;
  for (std::uint64_t i = 0; i < kEntries; ++i) {
    std::string text = "Text number " + std::to_string(i * 7919 % 1000003) + std::string(i % 40, 'x');
    out.push_back({text, "Traduction de " + text, kTypes[i % 5]});
  }
  return out;
}

// Saves the entries over the file at `target`, as LMTA's save does: its time.
double save(const std::string& target, const std::vector<Entry>& entries) {
  ::sync();
  auto t0 = bench::Clock::now();
  rt::Replacement r;
  if (!r.begin(target, 5000)) {
    std::fprintf(stderr, "the save cannot begin: %s\n", rt::ERROR().c_str());
    std::exit(1);
  }
  {
    lm::LMTyp::File f;
    f.setName(r.builtName());
    if (!rt::CREATE(f) || !rt::OPEN(f, 0x12) || !rt::STREAM(f)) std::abort();
    for (const Entry& e : entries) {
      rt::CLEAR(f);
      f.rec.SOURCE = e.lookup;
      f.rec.REPLACEMENT = e.replacement;
      f.rec.TYPE = e.type;
      if (!rt::ADD(f)) std::abort();
    }
    if (!rt::FLUSH(f) || !rt::BUILD(f)) std::abort();
    rt::CLOSE(f);
  }
  if (!r.commit(5000)) {
    std::fprintf(stderr, "the save did not land: %s\n", rt::ERROR().c_str());
    std::exit(1);
  }
  return bench::since(t0);
}

}  // namespace

int main() {
  // Each child needs room for its descriptors beside the few it has.
  rlimit lim{};
  ::getrlimit(RLIMIT_NOFILE, &lim);
  const rlim_t need = kEach + 64;
  if (lim.rlim_cur < need) {
    rlimit raised{need, std::max(lim.rlim_max, need)};
    if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) {
      std::printf("skipped: no process may hold %lu descriptors here (the limit is %lu and cannot be raised)\n",
                  static_cast<unsigned long>(need), static_cast<unsigned long>(lim.rlim_max));
      return 0;
    }
  }
  auto dir = std::filesystem::temp_directory_path() / ("lm_holders_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "app.ltf").string();
  const auto entries = makeEntries();
  std::vector<std::unique_ptr<Holder>> holders;
  for (int k = 0; k < kChildren; ++k) holders.push_back(std::make_unique<Holder>());
  save(target, entries);  // the file exists before the first timed save

  bench::Samples held, alone;
  auto all = [&](char c) {
    for (auto& h : holders)
      if (!h->order(c)) {
        std::printf("skipped: a child could not hold %d descriptors\n", kEach);
        std::filesystem::remove_all(dir);
        std::exit(0);
      }
  };
  constexpr int kRounds = 11;
  for (int round = 0; round < kRounds; ++round)
    bench::alternate(
        round,
        [&] {
          all('h');
          held.add(save(target, entries));
          all('r');
        },
        [&] { alone.add(save(target, entries)); });
  holders.clear();
  std::filesystem::remove_all(dir);
  std::printf("a save of %d entries: %.3f s with %d descriptors open in %d other processes, %.3f s with none"
              "   (medians of %d rounds)\n",
              kEntries, held.median(), kChildren * kEach, kChildren, alone.median(), kRounds);
  bench::printRatio("holders", held.ratios(alone));
  return 0;
}
