// Record files under writers killed at random moments, and under several
// writers at once. A writer runs in a child process and reports each step
// after the verb that commits it has returned; the child is SIGKILLed after a
// seeded random delay, and the reopened files must hold every reported step
// and no half of any transaction. Set LM_KILL_SEED to replay a failing run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <linux/fs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/file.h"
#include "platform/rt/file_replace.h"
#include "platform/rt/record_layouts.h"
#include "support/ordinary_user.h"
#include "support/small_disk.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using TypeFile = NamedTypeFile;

struct DictFile : rt::FileOf<DictRec> {
  explicit DictFile(const std::string& name)
      : FileOf("DICTFILE", rt::Driver::TopSpeed, rt::Owner | rt::Encrypt | rt::Create | rt::Reclaim) {
    setName(name);
    setOwner("QZR5839K");
  }
  rt::Key LOOKUPKEY{*this, "DCT:LOOKUPKEY", {rec.LANGUAGE, rec.LOOKUP}, rt::Opt};
};

// Records are named "<step>.<n>"; the replacement fills the field so that
// commits are large enough to fill the log and start checkpoints.
void put(TypeFile& f, long step, int n) {
  rt::CLEAR(f);
  f.rec.Lookup = std::to_string(step) + "." + std::to_string(n);
  f.rec.Replacement = std::string(250, static_cast<char>('a' + n % 26));
}
void put(DictFile& f, long step, int n) {
  rt::CLEAR(f);
  f.rec.LANGUAGE = "fra";
  f.rec.LOOKUP = std::to_string(step) + "." + std::to_string(n);
  f.rec.REPLACEMENT = std::string(250, static_cast<char>('a' + n % 26));
}
std::string lookupOf(TypeFile& f) { return f.rec.Lookup.clip(); }
std::string lookupOf(DictFile& f) { return f.rec.LOOKUP.clip(); }

// How many records each step has in the file, read through a fresh declaration.
template <class F>
std::map<long, int> stepsIn(const std::string& path) {
  F f(path);
  std::map<long, int> out;
  if (!rt::OPEN(f, 0x42)) {
    ADD_FAILURE() << path << " does not open: " << rt::ERRORCODE() << " " << rt::ERROR();
    return out;
  }
  rt::SET(f);
  while (rt::NEXT(f)) ++out[std::stol(lookupOf(f))];
  EXPECT_EQ(rt::ERRORCODE(), rt::err::BadRec) << rt::ERROR();
  return out;
}

// A child process running `body`, which calls report() after each committed step.
class Writer {
 public:
  explicit Writer(const std::function<void(const std::function<void(long)>&)>& body) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      int out = fds[1];
      body([out](long step) {
        if (::write(out, &step, sizeof step) != sizeof step) _exit(3);
      });
      _exit(0);
    }
    ::close(fds[1]);
    in_ = fds[0];
  }
  ~Writer() {
    if (pid_ > 0) stop();
  }
  // Kills the writer (when it still runs) and gives the steps it reported.
  std::vector<long> stop() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    std::vector<long> steps;
    long step;
    while (::read(in_, &step, sizeof step) == sizeof step) steps.push_back(step);
    ::close(in_);
    return steps;
  }
  // Waits for the first report (or for the writer's end); the step or -1.
  long first() {
    long step = -1;
    if (::read(in_, &step, sizeof step) != sizeof step) return -1;
    firstSeen_.push_back(step);
    return step;
  }
  std::vector<long> stopAll() {
    auto rest = stop();
    firstSeen_.insert(firstSeen_.end(), rest.begin(), rest.end());
    return firstSeen_;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  std::vector<long> firstSeen_;
};

unsigned seed() {
  const char* s = std::getenv("LM_KILL_SEED");
  return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 20261213u;
}

class KilledWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "lm_kill_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }

 public:
  std::string path(const std::string& name) const { return dir + "/" + name; }

  // Runs trials until the time budget or the trial count is spent: each
  // trial starts a writer, kills it after a random delay and checks.
  void loop(std::chrono::milliseconds budget, int maxTrials, std::chrono::milliseconds maxDelay,
            const std::function<void(std::mt19937&, std::chrono::microseconds)>& trial) {
    std::mt19937 rng(seed());
    auto until = std::chrono::steady_clock::now() + budget;
    for (int t = 0; t < maxTrials && std::chrono::steady_clock::now() < until; ++t) {
      auto delay = std::chrono::microseconds(rng() % (maxDelay.count() * 1000));
      SCOPED_TRACE("LM_KILL_SEED=" + std::to_string(seed()) + ", trial " + std::to_string(t) + ", killed after " +
                   std::to_string(delay.count()) + " us");
      trial(rng, delay);
      if (HasFailure()) return;
    }
  }

  std::string dir;
};

// Every reported step is in the file with all its records; no step is in part.
void expectWhole(const std::map<long, int>& steps, const std::vector<long>& reported, int perStep) {
  for (const auto& [step, n] : steps) EXPECT_EQ(n, perStep) << "step " << step << " is in part";
  for (long step : reported) EXPECT_TRUE(steps.count(step)) << "step " << step << " reported but lost";
}

// Each step is one ADD, or a transaction of `per` records (STREAM/FLUSH or
// LOGOUT/COMMIT): every reported step survives a kill, whole.
enum class Frame { None, Stream, Logout };
template <class F>
void killedSteps(KilledWriters& t, const std::string& p, Frame frame, int per, std::chrono::milliseconds budget,
                 int trials) {
  long next = 0;
  t.loop(budget, trials, frame == Frame::None ? 40ms : 150ms, [&](std::mt19937&, std::chrono::microseconds delay) {
    long from = next;
    Writer w([&](const std::function<void(long)>& report) {
      F f(p);
      if (!rt::OPEN(f, 0x42)) _exit(2);
      report(-1);
      for (long step = from;; ++step) {
        if (frame != Frame::None && !(frame == Frame::Logout ? rt::LOGOUT(1, {&f}) : rt::STREAM(f))) _exit(4);
        for (int n = 0; n < per; ++n) {
          put(f, step, n);
          if (!rt::ADD(f)) _exit(5);
        }
        if (frame != Frame::None && !(frame == Frame::Logout ? rt::COMMIT() : rt::FLUSH(f))) _exit(6);
        report(step);
      }
    });
    ASSERT_EQ(w.first(), -1) << "the writer could not open the file";
    std::this_thread::sleep_for(delay);
    auto reported = w.stopAll();
    next = reported.back() + 1000;
    reported.erase(reported.begin());
    expectWhole(stepsIn<F>(p), reported, per);
  });
}

TEST_F(KilledWriters, AddsKeepEveryReportedRecord) {
  killedSteps<TypeFile>(*this, path("adds.ltf"), Frame::None, 1, 2000ms, 40);
}

TEST_F(KilledWriters, StreamsAndLogoutsOnOneFileAreWholeOrAbsent) {
  killedSteps<TypeFile>(*this, path("stream.ltf"), Frame::Stream, 200, 2000ms, 30);
  killedSteps<TypeFile>(*this, path("logout.ltf"), Frame::Logout, 200, 2000ms, 30);
}

TEST_F(KilledWriters, EncryptedAddsAndStreamsKeepEveryReportedRecord) {
  // Each writer derives the owner key anew, which takes a while: fewer trials.
  killedSteps<DictFile>(*this, path("adds.ldf"), Frame::None, 1, 3000ms, 6);
  killedSteps<DictFile>(*this, path("stream.ldf"), Frame::Stream, 50, 3000ms, 6);
}

// A LOGOUT over two files: each step adds a few records to one file and many
// to the other, so that a kill often falls between the two files' commits.
// The folder is renamed after each kill, before the files are opened again.
TEST_F(KilledWriters, LogoutsOverTwoFilesAreWholeInBothOrInNeither) {
  long next = 0;
  int moves = 0;
  loop(3000ms, 30, 200ms, [&](std::mt19937&, std::chrono::microseconds delay) {
    std::string pa = path("a.ltf"), pb = path("b.ltf");
    long from = next;
    Writer w([&](const std::function<void(long)>& report) {
      TypeFile a(pa), b(pb);
      if (!rt::OPEN(a, 0x42) || !rt::OPEN(b, 0x42)) _exit(2);
      report(-1);
      for (long step = from;; ++step) {
        if (!rt::LOGOUT(1, {&a, &b})) _exit(4);
        for (int n = 0; n < 5; ++n) {
          put(a, step, n);
          if (!rt::ADD(a)) _exit(5);
        }
        for (int n = 0; n < 400; ++n) {
          put(b, step, n);
          if (!rt::ADD(b)) _exit(5);
        }
        if (!rt::COMMIT()) _exit(6);
        report(step);
      }
    });
    ASSERT_EQ(w.first(), -1) << "the writer could not open the files";
    std::this_thread::sleep_for(delay);
    auto reported = w.stopAll();
    next = reported.back() + 1000;
    reported.erase(reported.begin());
    std::string moved = dir + "-" + std::to_string(++moves);
    fs::rename(dir, moved);
    dir = moved;
    auto inA = stepsIn<TypeFile>(path("a.ltf"));
    auto inB = stepsIn<TypeFile>(path("b.ltf"));
    expectWhole(inA, reported, 5);
    expectWhole(inB, reported, 400);
    for (const auto& [step, n] : inA) EXPECT_TRUE(inB.count(step)) << "step " << step << " only in a.ltf";
    for (const auto& [step, n] : inB) EXPECT_TRUE(inA.count(step)) << "step " << step << " only in b.ltf";
  });
}

// Refuses, in the process that installs it, every commit of a database named
// "b.ltf" once refuseB is set: the second file of a two-file COMMIT fails
// after the first has committed, as a kill between the two would leave them.
std::atomic<bool> refuseB{false};
int refuseCommitOfB(void* db) {
  const char* name = sqlite3_db_filename(static_cast<sqlite3*>(db), "main");
  return refuseB && name && std::string_view(name).ends_with("/b.ltf") ? 1 : 0;
}
int installCommitHook(sqlite3* db, const char**, const sqlite3_api_routines*) {
  sqlite3_commit_hook(db, refuseCommitOfB, db);
  return SQLITE_OK;
}

// The second file's part is in the journal only; the folder is renamed
// before the files open again: each finds its marker's journal and ends with
// the whole transaction, and the journal and markers go.
TEST_F(KilledWriters, ACommitCutShortBetweenTwoFilesFinishesInARenamedFolder) {
  std::string pa = path("a.ltf"), pb = path("b.ltf");
  Writer w([&](const std::function<void(long)>& report) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(installCommitHook));
    TypeFile a(pa), b(pb);
    if (!rt::OPEN(a, 0x42) || !rt::OPEN(b, 0x42) || !rt::LOGOUT(1, {&a, &b})) _exit(2);
    for (int n = 0; n < 3; ++n) {
      put(a, 1, n);
      put(b, 1, n);
      if (!rt::ADD(a) || !rt::ADD(b)) _exit(3);
    }
    refuseB = true;
    report(rt::COMMIT() ? 1 : 0);
    pause();
  });
  EXPECT_EQ(w.first(), 0) << "the second file's commit was not refused";
  w.stop();
  ASSERT_TRUE(fs::exists(pb + "-txn"));
  std::string moved = dir + "-renamed";
  fs::rename(dir, moved);
  dir = moved;
  EXPECT_EQ(stepsIn<TypeFile>(path("a.ltf")), (std::map<long, int>{{1, 3}}));
  EXPECT_EQ(stepsIn<TypeFile>(path("b.ltf")), (std::map<long, int>{{1, 3}}));
  for (const auto& e : fs::directory_iterator(dir)) {
    EXPECT_NE(e.path().extension(), ".mtx") << e.path();
    EXPECT_FALSE(e.path().string().ends_with("-txn")) << e.path();
  }
}

// The state a checkpoint cut short by a kill leaves: the log holds every
// committed page, and page 1 (with the new page count) has already reached
// the database while the pages after it have not.
TEST_F(KilledWriters, ACheckpointCutShortLeavesAFileThatOpensWithEveryRecord) {
  std::string p = path("checkpoint.ltf");
  Writer w([&](const std::function<void(long)>& report) {
    TypeFile f(p);
    if (!rt::OPEN(f, 0x42) || !rt::STREAM(f)) _exit(2);
    for (int n = 0; n < 3000; ++n) {
      put(f, 1, n);
      if (!rt::ADD(f)) _exit(3);
    }
    if (!rt::FLUSH(f)) _exit(4);
    report(1);
    pause();
  });
  ASSERT_EQ(w.first(), 1);
  w.stop();

  std::ifstream in(p + "-wal", std::ios::binary);
  std::string wal((std::istreambuf_iterator<char>(in)), {});
  auto be32 = [&](std::size_t at) {
    auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
  };
  ASSERT_GE(wal.size(), 32u);
  std::size_t page = be32(8);
  std::string page1;
  std::string pending;
  for (std::size_t at = 32; at + 24 + page <= wal.size(); at += 24 + page) {
    if (wal.compare(at + 8, 8, wal, 16, 8) != 0) break;  // not of this log's generation
    if (be32(at) == 1) pending = wal.substr(at + 24, page);
    if (be32(at + 4) != 0 && !pending.empty()) page1 = pending;  // a commit frame
  }
  ASSERT_FALSE(page1.empty()) << "the log holds no committed page 1";
  {
    std::fstream db(p, std::ios::in | std::ios::out | std::ios::binary);
    db.write(page1.data(), static_cast<std::streamsize>(page1.size()));
  }
  auto pages = static_cast<std::uint32_t>(static_cast<unsigned char>(page1[28])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(page1[29])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(page1[30])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(page1[31]));
  ASSERT_LT(fs::file_size(p), page * pages) << "the database is not short of pages";

  auto steps = stepsIn<TypeFile>(p);
  EXPECT_EQ(steps[1], 3000);
}

// A damaged metadata table: a row without a name is a bad file, not a crash.
TEST_F(KilledWriters, AMetadataRowWithoutANameIsABadFile) {
  std::string p = path("damaged.ltf");
  {
    TypeFile f(p);
    ASSERT_TRUE(rt::OPEN(f));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "INSERT INTO rt_meta VALUES(NULL, 'x')", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  TypeFile f(p);
  EXPECT_FALSE(rt::OPEN(f));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::BadFile);
}

// A transaction marker left beside a file names a journal that is damaged or
// gone: the file opens as it is, and the marker is cleared.
TEST_F(KilledWriters, AMarkerOfADamagedOrMissingJournalLeavesTheFileAsItIs) {
  std::string p = path("marked.ltf");
  {
    TypeFile f(p);
    ASSERT_TRUE(rt::OPEN(f));
    put(f, 1, 0);
    ASSERT_TRUE(rt::ADD(f));
  }
  std::string journal = path("j.mtx");
  for (const char* body : {"", "lingmark transaction\nabc\nxyz\n", "lingmark transaction\nabc\n1\n",
                           "lingmark transaction\nabc\n1\nsomewhere\n99999999999999999999\n"}) {
    std::ofstream(journal, std::ios::binary) << body;
    std::ofstream(p + "-txn", std::ios::binary) << "j.mtx\nabc\n";
    EXPECT_EQ(stepsIn<TypeFile>(p), (std::map<long, int>{{1, 1}})) << body;
    EXPECT_FALSE(fs::exists(p + "-txn")) << body;
  }
  fs::remove(journal);
  std::ofstream(p + "-txn", std::ios::binary) << "j.mtx\nabc\n";
  EXPECT_EQ(stepsIn<TypeFile>(p), (std::map<long, int>{{1, 1}}));
}

// A marker names a file that is not the transaction's journal, in the folder
// or outside it: the file opens as it is and the named file stays.
TEST_F(KilledWriters, AMarkerNeverRemovesAFileThatIsNotItsJournal) {
  std::string p = path("marked.ltf");
  {
    TypeFile f(p);
    ASSERT_TRUE(rt::OPEN(f));
    put(f, 1, 0);
    ASSERT_TRUE(rt::ADD(f));
  }
  // Beside the test's folder, in the temporary folder in force.
  std::string outside = (fs::temp_directory_path() / "lm_outside_XXXXXX").string();
  ASSERT_NE(mkdtemp(outside.data()), nullptr);
  struct Case {
    std::string named, body;
  } cases[] = {
      {outside + "/notes.txt", "first\nsecond\n0\n"},
      {"../" + fs::path(outside).filename().string() + "/notes.txt", "first\nsecond\n0\n"},
      {"notes.txt", "first\nabc\n0\n"},
      // a journal of this id by its contents, but not under its own name
      {outside + "/j.mtx", "lingmark transaction\nabc\n0\n"},
      {"other.mtx", "lingmark transaction\nabc\n1\nmarked.ltf\n0\n"},
  };
  for (const Case& c : cases) {
    std::string target = c.named.front() == '/' ? c.named : path(c.named);
    std::ofstream(target, std::ios::binary) << c.body;
    std::ofstream(p + "-txn", std::ios::binary) << c.named << "\nabc\n";
    if (c.named.find('/') == std::string::npos) {
      EXPECT_EQ(stepsIn<TypeFile>(p), (std::map<long, int>{{1, 1}})) << c.named;
      EXPECT_FALSE(fs::exists(p + "-txn")) << c.named;
    } else {
      // A journal in another folder under a name of no transaction's: the
      // marker is none of this layer's, and stays with the file as it is.
      TypeFile f(p);
      EXPECT_FALSE(rt::OPEN(f, 0x42)) << c.named;
      EXPECT_NE(rt::ERROR().find("names a journal in another folder"), std::string::npos) << rt::ERROR();
      EXPECT_TRUE(fs::exists(p + "-txn")) << c.named;
      fs::remove(p + "-txn");
    }
    EXPECT_TRUE(fs::exists(target)) << c.named << " was removed";
  }
  fs::remove_all(outside);
}

// Two processes add to one encrypted file, each reading the count between
// its adds; then eight threads do the same. Every add that succeeded is there.
TEST_F(KilledWriters, SeveralWritersOfOneEncryptedFileLoseNothing) {
  std::string p = path("shared.ldf");
  {
    DictFile f(p);
    ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
  }
  constexpr int kEach = 60;
  std::vector<std::unique_ptr<Writer>> procs;
  for (long who = 0; who < 2; ++who)
    procs.push_back(std::make_unique<Writer>([&, who](const std::function<void(long)>& report) {
      DictFile f(p);
      if (!rt::OPEN(f, 0x42)) _exit(2);
      report(-1);
      for (int n = 0; n < kEach; ++n) {
        rt::RECORDS(f);
        put(f, who, n);
        if (rt::ADD(f)) report(who * 1000 + n);
      }
      report(-2);
      pause();
    }));
  std::vector<long> added;
  for (auto& w : procs) ASSERT_EQ(w->first(), -1);
  for (auto& w : procs) {
    long step;
    while ((step = w->first()) >= 0) added.push_back(step);
    EXPECT_EQ(step, -2) << "a writer ended early";
    w->stop();
  }
  EXPECT_EQ(added.size(), 2u * kEach);

  std::vector<std::thread> threads;
  std::atomic<int> threadAdds{0};
  for (long who = 2; who < 10; ++who)
    threads.emplace_back([&, who] {
      DictFile f(p);
      if (!rt::OPEN(f, 0x42)) return;
      for (int n = 0; n < kEach / 2; ++n) {
        rt::RECORDS(f);
        put(f, who, n);
        if (rt::ADD(f)) ++threadAdds;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(threadAdds, 8 * (kEach / 2));

  DictFile f(p);
  ASSERT_TRUE(rt::OPEN(f, 0x42));
  EXPECT_EQ(rt::RECORDS(f), 2 * kEach + threadAdds);
  std::set<std::string> seen;
  rt::SET(f);
  while (rt::NEXT(f)) {
    EXPECT_EQ(f.rec.REPLACEMENT.clip().size(), 250u);
    seen.insert(f.rec.LOOKUP.clip());
  }
  for (long step : added) EXPECT_TRUE(seen.count(std::to_string(step / 1000) + "." + std::to_string(step % 1000)));
}

// ---- holders beside other openers ----

// A child process that reports steps to the test and waits where it is told.
class Child {
 public:
  explicit Child(const std::function<void(Child&)>& body) {
    int up[2], down[2];
    if (pipe(up) != 0 || pipe(down) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      out_ = up[1];
      in_ = down[0];
      body(*this);
      _exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    in_ = up[0];
    out_ = down[1];
  }
  ~Child() {
    if (pid_ > 0) kill();
    ::close(in_);
    ::close(out_);
  }
  // In the child.
  void report(long step) {
    if (::write(out_, &step, sizeof step) != sizeof step) _exit(3);
  }
  void await() {
    char c;
    if (::read(in_, &c, 1) != 1) _exit(4);  // the test is gone
  }
  // In the test: the next step reported, or -1 when the child ended first.
  long next() {
    long step = -1;
    return ::read(in_, &step, sizeof step) == sizeof step ? step : -1;
  }
  // In the child: whether the test has said go, without waiting.
  bool told() {
    pollfd pfd{in_, POLLIN, 0};
    if (::poll(&pfd, 1, 0) != 1) return false;
    await();
    return true;
  }
  void go() {
    char c = 'g';
    if (::write(out_, &c, 1) != 1) ADD_FAILURE() << "the child is gone";
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }
  // In the test: whether the child has ended, without waiting.
  bool ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }
  // Waits for the child's end: its exit code, or -1 when it did not exit.
  int exitCode() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
};

// Whether the ordinary user nobody may enter `folder`: a TMPDIR only its
// owner enters (as mktemp -d makes) keeps that user out, and a test of what
// another user can do there then has nothing to show.
bool nobodyEnters(const std::string& folder) {
  Child c([&](Child& me) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(9);
    me.report(::access(folder.c_str(), X_OK) == 0);
  });
  return c.next() == 1;
}

// What SQLite's own check of the file says ("ok" for a sound file).
std::string integrity(const std::string& p) {
  sqlite3* db = nullptr;
  std::string out = "does not open";
  if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // The keys' collations, as a person loads them into the sqlite3 tool.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
    sqlite3_load_extension(db, LM_COLLATIONS, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Opens the file and reads it through SQLite alone, then closes it, as the sqlite3 tool does.
void readAsSqlite3Does(const std::string& p) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "SELECT * FROM records", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Another process that counts the file's records through SQLite alone, as
// the sqlite3 tool does, each time it is asked (-1: it cannot read them). It
// starts before this process opens the file, so that it has none of this
// process's connections (a fork copies SQLite's record of their locks).
class SqliteReader {
 public:
  explicit SqliteReader(const std::string& p)
      : child_([p](Child& me) {
          for (;;) {
            me.await();
            sqlite3* db = nullptr;
            sqlite3_stmt* st = nullptr;
            long n = -1;
            if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr) == SQLITE_OK &&
                sqlite3_load_extension(db, LM_COLLATIONS, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
              n = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            sqlite3_close(db);
            me.report(n);
          }
        }) {}
  long count() {
    child_.go();
    return child_.next();
  }

 private:
  Child child_;
};

// A file holding one record of each step from..to.
void writeSteps(const std::string& p, long from, long to) {
  TypeFile f(p);
  ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
  for (long s = from; s <= to; ++s) {
    put(f, s, 0);
    ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
  }
}

std::map<long, int> steps(long from, long to) {
  std::map<long, int> out;
  for (long s = from; s <= to; ++s) out[s] = 1;
  return out;
}

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// Replaces the file as a whole with one record of `step`, as LMTA's save
// does, waiting at most waitMs for its holders: 0 or the error.
long replaceWith(const std::string& p, long step, long waitMs) {
  rt::Replacement r;
  if (!r.begin(p, 5000)) return rt::ERRORCODE();
  {
    TypeFile f(r.builtName());
    if (!rt::CREATE(f) || !rt::OPEN(f, 0x42)) return rt::ERRORCODE();
    put(f, step, 0);
    if (!rt::ADD(f)) return rt::ERRORCODE();
  }
  return r.commit(waitMs) ? 0 : rt::ERRORCODE();
}

// The same from another process.
long replaceInChild(const std::string& p, long step, long waitMs) {
  Child saver([&](Child& me) { me.report(replaceWith(p, step, waitMs)); });
  long outcome = saver.next();
  EXPECT_EQ(saver.exitCode(), 0);
  return outcome;
}

// A child holds a file open and adds records; its own process then opens the
// file once more, through a second declaration (on its thread or another)
// or to copy it. A second process reads the file through SQLite alone (and
// then adds records of its own through the runtime), and the child adds more. Whether the child is then killed or closes the
// file, every record of both is there and the file is sound: the second
// process never took the child's log for an orphan.
TEST_F(KilledWriters, AHolderKeepsItsLogWhenItsOwnProcessOpensTheFileAgain) {
  enum class Again { SecondFileSameThread, SecondFileOtherThread, CopyOfTheFile };
  enum class Other { ReadsThroughSqlite, AddsRecordsThenHolderCloses };
  int n = 0;
  for (Again again : {Again::SecondFileSameThread, Again::SecondFileOtherThread, Again::CopyOfTheFile})
    for (Other other : {Other::ReadsThroughSqlite, Other::AddsRecordsThenHolderCloses}) {
      std::string p = path("held" + std::to_string(++n) + ".ltf"), copy = p + ".copy";
      SCOPED_TRACE(p);
      Child holder([&](Child& me) {
        TypeFile a(p);
        if (!rt::OPEN(a, 0x42)) _exit(2);
        auto add = [&](long from, long to) {
          for (long s = from; s <= to; ++s) {
            put(a, s, 0);
            if (!rt::ADD(a)) _exit(5);
          }
        };
        add(1, 20);
        auto openAgain = [&] {
          TypeFile b(p);
          if (!rt::OPEN(b, 0x42)) _exit(6);
          rt::CLOSE(b);
        };
        if (again == Again::SecondFileSameThread) openAgain();
        if (again == Again::SecondFileOtherThread) std::thread(openAgain).join();
        if (again == Again::CopyOfTheFile && !rt::copyDataFile(p, copy)) _exit(7);
        me.report(20);
        me.await();
        add(21, 30);
        me.report(30);
        me.await();
        rt::CLOSE(a);
        _exit(0);
      });
      ASSERT_EQ(holder.next(), 20) << "the holder failed";
      readAsSqlite3Does(p);
      if (other == Other::AddsRecordsThenHolderCloses) {
        TypeFile c(p);
        ASSERT_TRUE(rt::OPEN(c, 0x42)) << rt::ERROR();
        for (long s = 101; s <= 110; ++s) {
          put(c, s, 0);
          ASSERT_TRUE(rt::ADD(c)) << rt::ERROR();
        }
        rt::CLOSE(c);
      }
      holder.go();
      ASSERT_EQ(holder.next(), 30) << "the holder failed";
      std::map<long, int> expected = steps(1, 30);
      if (other == Other::ReadsThroughSqlite) {
        holder.kill();
      } else {
        holder.go();
        EXPECT_EQ(holder.exitCode(), 0);
        for (auto [s, k] : steps(101, 110)) expected[s] = k;
      }
      EXPECT_EQ(integrity(p), "ok");
      EXPECT_EQ(stepsIn<TypeFile>(p), expected);
      if (again == Again::CopyOfTheFile) {
        EXPECT_EQ(stepsIn<TypeFile>(copy), steps(1, 20));
      }
    }
}

// A session of SQLite's own (the sqlite3 tool) on a file, whether it has read
// it (and so keeps its log and index by their names) or only opened it (no
// lock and no log yet): a whole-file replacement waits for it to close and
// gives up rather than land under it, so what the session reads is the file
// as it was and what it writes keeps the file sound. Once it is gone, the
// save lands. A replacement in the session's own process (which finds it by
// its log) keeps the session's locks: another process that reads the file
// meanwhile does not take the session's log for an orphan.
TEST_F(KilledWriters, AReplacementDoesNotLandUnderASessionOfSqlitesOwn) {
  struct Case {
    bool readFirst, sameProcess;
  };
  for (Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
    const bool readFirst = c.readFirst;
    SCOPED_TRACE(std::string(readFirst ? "a session that has read" : "a session that has only opened") +
                 (c.sameProcess ? ", the save in its process" : ""));
    const std::string p = path(std::string(readFirst ? "viewed" : "opened") + (c.sameProcess ? "-here.ltf" : ".ltf"));
    writeSteps(p, 1, 5);
    SqliteReader reader(p);
    sqlite3* viewer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(p.c_str(), &viewer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The keys' collations, as a person loads them into the sqlite3 tool (this reads nothing).
    sqlite3_db_config(viewer, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
    ASSERT_EQ(sqlite3_load_extension(viewer, LM_COLLATIONS, nullptr, nullptr), SQLITE_OK);
    if (readFirst) {
      ASSERT_EQ(sqlite3_exec(viewer, "SELECT * FROM records", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    EXPECT_EQ(c.sameProcess ? replaceWith(p, 99, 300) : replaceInChild(p, 99, 300), rt::err::NoAccess);
    EXPECT_EQ(reader.count(), 5);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(viewer, "SELECT count(*) FROM records", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 5);
    sqlite3_finalize(st);
    EXPECT_EQ(sqlite3_exec(viewer, "DELETE FROM records WHERE rowid = (SELECT min(rowid) FROM records)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(reader.count(), 4);
    sqlite3_close(viewer);
    EXPECT_EQ(integrity(p), "ok");
    EXPECT_EQ(stepsIn<TypeFile>(p), steps(2, 5));
    EXPECT_EQ(replaceInChild(p, 99, 300), 0);
    EXPECT_EQ(stepsIn<TypeFile>(p), steps(99, 99));
  }
}

// The writers that replace a file whole, as a person meets them.
enum class Whole { Save, Copy, Create };
const char* nameOf(Whole w) { return w == Whole::Save ? "a save" : w == Whole::Copy ? "a copy" : "a CREATE"; }

// Replaces the file at p by `w` (a copy comes from `source`): 0 or the error.
long replaceBy(Whole w, const std::string& p, const std::string& source) {
  if (w == Whole::Save) return replaceWith(p, 7, 5000);
  if (w == Whole::Copy) return rt::copyDataFile(source, p) ? 0 : rt::ERRORCODE();
  TypeFile f(p);
  return rt::CREATE(f) ? 0 : rt::ERRORCODE();
}

// A folder of its own holding the file p with steps 1 to 3.
void withThreeSteps(const std::string& folder, const std::string& p) {
  fs::create_directory(folder);
  writeSteps(p, 1, 3);
}

// The private folders beside p that writers build in (".app.ltf.new-XXXXXX").
std::set<std::string> buildingFolders(const std::string& folder, const std::string& p) {
  const std::string prefix = "." + fs::path(p).filename().string() + ".new-";
  std::set<std::string> out;
  for (const std::string& n : namesIn(folder))
    if (n.rfind(prefix, 0) == 0) out.insert(n);
  return out;
}

// Makes a folder as a killed writer leaves it: its mark, and the given files
// (with something in them).
void leftFolder(const std::string& folder, std::initializer_list<const char*> files) {
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0700);
  std::ofstream(folder + "/mark");
  for (const char* n : files) std::ofstream(folder + "/" + n) << "left";
}

// A save, a copy and a CREATE take away what writers killed earlier left (a
// private folder whose maker's mark is there with its lock free, holding only
// what a writer makes there) and nothing else: names a person gave alike (a
// dated copy with the lock file a killed program left beside it, a lone
// lock-named file with content, a journal and a log beside an unheld
// lock-named file, temporaries of the older form), a folder of the form
// without its mark, with a file of a person's in it, of another user, or
// whose file another process has open, a link of the form, and the folder
// of a writer still at work.
TEST_F(KilledWriters, ReplacementsRemoveOnlyTemporariesLeftWithTheirMakersMark) {
  const std::string source = path("source.ltf");
  writeSteps(source, 7, 7);
  for (Whole w : {Whole::Save, Whole::Copy, Whole::Create}) {
    SCOPED_TRACE(nameOf(w));
    const std::string folder = path(std::string("w") + std::to_string(static_cast<int>(w))), p = folder + "/app.ltf";
    withThreeSteps(folder, p);
    std::set<std::string> stay = {
        "app.ltf.new-notes.txt", "app.ltf.new-version", "app.ltf.new-2024-copy.ltf", "app.ltf.new-1-2.bak",
        "app.ltf.new--1", "app.ltf.new-x-1", "app.ltf.newer-1-2", "other.ltf.new-999999-1", "app.ltf.new-1-review",
        "app.ltf.new-2024-12-lock", "app.ltf.new-999-3-lock", "app.ltf.new-999999-1", "app.ltf.new-999999-1-journal",
        "app.ltf.new-999999-1-lock", "app.ltf.new-999999-2-wal", "app.ltf.new-999999-2-shm",
        "app.ltf.new-999999-2-lock", ".app.ltf.new-plain1", ".app.ltf.new-Notes"};
    // A person's dated copy, a record file, with the lock file a killed program left.
    writeSteps(folder + "/app.ltf.new-2024-12", 1, 2);
    for (const std::string& n : stay) std::ofstream(folder + "/" + n) << "a person's";
    stay.insert("app.ltf.new-2024-12");
    // Folders of the form that are not a killed writer's.
    fs::create_directory(folder + "/.app.ltf.new-nomark");
    std::ofstream(folder + "/.app.ltf.new-nomark/file.new") << "x";
    leftFolder(folder + "/.app.ltf.new-person", {"file.new", "notes.txt"});
    leftFolder(folder + "/.app.ltf.new-other1", {"file.new"});
    leftFolder(folder + "/.app.ltf.new-opened", {"file.new"});
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown((folder + "/.app.ltf.new-other1").c_str(), 65534, 65534), 0);
    }
    leftFolder(path("elsewhere" + std::to_string(static_cast<int>(w))), {"file.new"});
    fs::create_directory_symlink(path("elsewhere" + std::to_string(static_cast<int>(w))),
                                 folder + "/.app.ltf.new-linked");
    stay.insert({".app.ltf.new-nomark", ".app.ltf.new-person", ".app.ltf.new-opened", ".app.ltf.new-linked"});
    if (::geteuid() == 0) stay.insert(".app.ltf.new-other1");
    Child opener([&](Child& me) {
      int fd = ::open((folder + "/.app.ltf.new-opened/file.new").c_str(), O_RDONLY | O_CLOEXEC);
      me.report(fd >= 0);
      me.await();
    });
    ASSERT_EQ(opener.next(), 1);
    // Left with their marks: a copy's journal, a save's log with a CREATE of
    // the built file inside, a mark whose file was never made.
    leftFolder(folder + "/.app.ltf.new-copy01", {"file.new", "file.new-journal", "file.new-lock"});
    leftFolder(folder + "/.app.ltf.new-save01", {"file.new", "file.new-wal", "file.new-shm"});
    leftFolder(folder + "/.app.ltf.new-save01/.file.new.new-make01", {"file.new", "file.new-journal"});
    leftFolder(folder + "/.app.ltf.new-mark01", {});
    // A writer killed with its temporary made, and one at work.
    const auto before = buildingFolders(folder, p);
    Child killed([&](Child& me) {
      rt::Temporary t;
      me.report(t.make(p));
      me.await();
    });
    ASSERT_EQ(killed.next(), 1);
    ASSERT_EQ(buildingFolders(folder, p).size(), before.size() + 1);
    killed.kill();
    const auto withKilled = buildingFolders(folder, p);
    Child atWork([&](Child& me) {
      rt::Temporary t;
      me.report(t.make(p));
      me.await();
      me.report(::access(t.path().c_str(), F_OK) == 0);
    });
    ASSERT_EQ(atWork.next(), 1);
    std::string working;
    for (const std::string& n : buildingFolders(folder, p))
      if (!withKilled.count(n)) working = n;
    ASSERT_NE(working, "");
    stay.insert({working, "app.ltf"});
    ASSERT_EQ(replaceBy(w, p, source), 0) << rt::ERROR();
    EXPECT_EQ(namesIn(folder), stay);
    EXPECT_EQ(namesIn(folder + "/.app.ltf.new-person"), (std::set<std::string>{"mark", "file.new", "notes.txt"}));
    EXPECT_EQ(namesIn(path("elsewhere" + std::to_string(static_cast<int>(w)))),
              (std::set<std::string>{"mark", "file.new"}));
    EXPECT_EQ(stepsIn<TypeFile>(p), w == Whole::Create ? steps(1, 0) : steps(7, 7));
    EXPECT_EQ(stepsIn<TypeFile>(folder + "/app.ltf.new-2024-12"), steps(1, 2));
    atWork.go();
    EXPECT_EQ(atWork.next(), 1) << "the temporary of a writer at work went";
    opener.go();
  }
}

// Whether the file's header says it is kept with a write-ahead log (its read
// and write versions, bytes 18 and 19, are 2).
bool keptWithALog(const std::string& p) {
  char h[20] = {};
  std::ifstream(p, std::ios::binary).read(h, sizeof h);
  return h[18] == 2 && h[19] == 2;
}

// A save, a copy onto a file and a CREATE over it give the new file the old
// one's mode, group and owner (root may give both; anyone else its own
// file's mode), and a file kept with a write-ahead log like every record
// file, though it was built without one; nothing stays beside it.
TEST_F(KilledWriters, ReplacementsKeepTheFilesModeGroupOwnerAndLog) {
  const std::string source = path("source.ltf");
  writeSteps(source, 7, 7);
  const bool root = ::geteuid() == 0;
  for (Whole w : {Whole::Save, Whole::Copy, Whole::Create}) {
    SCOPED_TRACE(nameOf(w));
    const std::string folder = path(std::string("m") + std::to_string(static_cast<int>(w))), p = folder + "/app.ltf";
    withThreeSteps(folder, p);
    ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
    if (root) {
      ASSERT_EQ(::chown(p.c_str(), 1, 1), 0);  // daemon:daemon
    }
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    ASSERT_EQ(replaceBy(w, p, source), 0) << rt::ERROR();
    struct stat after {};
    ASSERT_EQ(::stat(p.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_TRUE(keptWithALog(p));
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"app.ltf"});
    EXPECT_EQ(stepsIn<TypeFile>(p), w == Whole::Create ? steps(1, 0) : steps(7, 7));
  }
  TypeFile fresh(path("fresh.ltf"));
  ASSERT_TRUE(rt::CREATE(fresh)) << rt::ERROR();
  EXPECT_TRUE(keptWithALog(path("fresh.ltf")));
}

// Runs body in a child process with an ordinary user's rights; its report.
long reportAsOrdinaryUser(const std::function<long()>& body) {
  Child c([&](Child& me) {
    if (!dropPrivileges()) _exit(9);
    me.report(body());
  });
  long out = c.next();
  EXPECT_EQ(c.exitCode(), 0);
  return out;
}

// How many records a read-only OPEN finds (-1: it does not open).
long recordsRead(const std::string& p) {
  TypeFile f(p);
  return rt::OPEN(f, rt::access::ReadOnly | rt::access::DenyNone) ? rt::RECORDS(f) : -1;
}

// A file only read leaves nothing beside it, whether it may be written or
// not (0444), as an ordinary user and as root: a read-only OPEN, the change
// check's stamp and a copy from it. What a read-only session of SQLite's own
// leaves beside a read-only file keeps no later write or save out: once the
// file may be written again, either clears it and lands.
TEST_F(KilledWriters, AReadLeavesNothingBesideTheFileAndReadOnlyLeftoversKeepNoSaveOut) {
  int n = 0;
  for (bool ordinary : {true, false})
    for (mode_t mode : {0444, 0644}) {
      SCOPED_TRACE(std::string(ordinary ? "an ordinary user" : "root") + ", mode " + std::to_string(mode));
      const std::string folder = path("r" + std::to_string(++n)), p = folder + "/app.ltf";
      fs::create_directory(folder);
      writeSteps(p, 1, 5);
      ASSERT_EQ(::chmod(p.c_str(), mode), 0);
      auto reads = [&] {
        return (recordsRead(p) == 5) + 2 * !rt::contentStamp(p).empty() + 4 * rt::copyDataFile(p, p + ".copy");
      };
      EXPECT_EQ(ordinary ? reportAsOrdinaryUser(reads) : reads(), 7);
      EXPECT_EQ(namesIn(folder), (std::set<std::string>{"app.ltf", "app.ltf.copy"}));
    }
  const std::string p = path("ro.ltf");
  writeSteps(p, 1, 5);
  // Once by a write to the file, once by a save.
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "a save" : "a write");
    ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
    long left = reportAsOrdinaryUser([&] {
      sqlite3* db = nullptr;
      sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
      sqlite3_exec(db, "SELECT count(*) FROM records", nullptr, nullptr, nullptr);
      sqlite3_close(db);
      return static_cast<long>(fs::exists(p + "-shm"));
    });
    ASSERT_EQ(left, 1) << "the read-only session left nothing to clear";
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    EXPECT_EQ(reportAsOrdinaryUser([&] {
                if (save) return replaceWith(p, 9, 1000);
                TypeFile f(p);
                if (!rt::OPEN(f, 0x42)) return rt::ERRORCODE();
                put(f, 6, 0);
                return rt::ADD(f) ? 0L : rt::ERRORCODE();
              }),
              0);
    EXPECT_EQ(namesIn(dir), (std::set<std::string>{"ro.ltf", "r1", "r2", "r3", "r4"}));
    EXPECT_EQ(stepsIn<TypeFile>(p), save ? steps(9, 9) : steps(1, 6));
  }
}

// A file whose mode gives no write permission is read and never written or
// replaced, whoever runs, root included: an OPEN to write, a save, a copy
// onto it and a CREATE over it are refused and leave it as it was.
TEST_F(KilledWriters, AReadOnlyFileIsNeverWrittenByAnyUser) {
  const std::string p = path("ro.ltf"), source = path("source.ltf");
  writeSteps(p, 1, 3);
  writeSteps(source, 7, 7);
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  auto tries = [&] {
    long refused = 0;
    {
      TypeFile f(p);
      refused += !rt::OPEN(f, 0x42) && rt::ERRORCODE() == rt::err::NoAccess;
    }
    refused += 2 * (recordsRead(p) == 3);
    refused += 4 * (replaceWith(p, 9, 1000) == rt::err::NoAccess);
    refused += 8 * (replaceBy(Whole::Copy, p, source) == rt::err::NoAccess);
    refused += 16 * (replaceBy(Whole::Create, p, source) == rt::err::NoAccess);
    return refused;
  };
  EXPECT_EQ(tries(), 31);
  EXPECT_EQ(reportAsOrdinaryUser(tries), 31);
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"ro.ltf", "source.ltf"}));
  ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
  EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 3));
}

// A symbolic link planted at a lock file's name is refused, not followed: no
// file is made where it points.
TEST_F(KilledWriters, ALinkPlantedAtALockFilesNameIsNotFollowed) {
  const std::string p = path("app.ltf");
  writeSteps(p, 1, 3);
  fs::create_symlink(path("victim"), p + "-lock");
  {
    TypeFile f(p);
    EXPECT_FALSE(rt::OPEN(f, 0x42));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  }
  EXPECT_FALSE(fs::exists(path("victim")));
  fs::remove(p + "-lock");
  EXPECT_EQ(replaceWith(p, 8, 5000), 0) << rt::ERROR();
  EXPECT_EQ(stepsIn<TypeFile>(p), steps(8, 8));
}

// What another user can do to a file while it is built, in a folder every
// user may write (sticky, as /tmp): nothing. The file is built in a private
// folder beside the target, 0700 and of a name nobody can foresee, as a file
// 0600 from its first byte: the other user can neither read it nor make its
// log, index or journal first, and the old names of the form "TARGET.new-PID-N"
// planted with their side files are not used. A save, a copy and a CREATE.
TEST_F(KilledWriters, AFileBeingBuiltIsOutOfOtherUsersReach) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is needed";
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  const std::string shared = path("shared");
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  if (!nobodyEnters(shared)) GTEST_SKIP() << "another user cannot reach the test's folder (a private TMPDIR)";
  const std::string source = path("source.ltf");
  writeSteps(source, 7, 7);
  // What another user (nobody) can do to a file at `built`: 1 read, 2 make
  // its log, 4 make its journal, 8 list its folder.
  auto reach = [&](const std::string& built) {
    Child other([&](Child& me) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(9);
      long can = 0;
      if (int fd = ::open(built.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) can |= 1, ::close(fd);
      for (auto [beside, bit] : {std::pair{"-wal", 2}, std::pair{"-journal", 4}})
        if (int fd = ::open((built + beside).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666); fd >= 0)
          can |= bit, ::close(fd);
      std::error_code ec;
      fs::directory_iterator(fs::path(built).parent_path(), ec);
      if (!ec) can |= 8;
      me.report(can);
    });
    return other.next();
  };
  for (Whole w : {Whole::Save, Whole::Copy, Whole::Create}) {
    SCOPED_TRACE(nameOf(w));
    const std::string p = shared + "/app" + std::to_string(static_cast<int>(w)) + ".ltf";
    writeSteps(p, 1, 3);
    ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
    // The other user plants every old-form name this process could take, with a log and a journal.
    for (int k = 1; k <= 20; ++k)
      for (const char* beside : {"", "-wal", "-journal", "-lock"}) {
        const std::string planted = p + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(k) + beside;
        std::ofstream(planted) << "planted";
        ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
      }
    {
      rt::Temporary t;
      ASSERT_TRUE(t.make(p));
      struct stat st {}, folder {};
      ASSERT_EQ(::stat(t.path().c_str(), &st), 0);
      ASSERT_EQ(::fstat(t.folderFd(), &folder), 0);
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      EXPECT_EQ(folder.st_mode & 07777, 0700u);
      EXPECT_EQ(reach(t.path()), 0);
    }
    // The save, copy or CREATE lands with its own records, the mode kept, the planted files untouched.
    ASSERT_EQ(replaceBy(w, p, source), 0) << rt::ERROR();
    EXPECT_EQ(stepsIn<TypeFile>(p), w == Whole::Create ? steps(1, 0) : steps(7, 7));
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::ifstream planted(p + ".new-" + std::to_string(::getpid()) + "-1-wal");
    std::string text;
    std::getline(planted, text);
    EXPECT_EQ(text, "planted");
  }
}

// A file named with up to 250 letters (as the system allows) is made, saved,
// copied onto and swept like any other: its temporaries' names are cut to
// fit, and known again by the sweep.
TEST_F(KilledWriters, AFileWithALongNameIsMadeSavedCopiedAndSwept) {
  const std::string source = path("source.ltf");
  writeSteps(source, 7, 7);
  for (std::size_t length : {228u, 240u, 250u}) {
    SCOPED_TRACE(length);
    const std::string folder = path("long" + std::to_string(length));
    fs::create_directory(folder);
    const std::string name = std::string(length - 4, 'n') + ".ltf", p = folder + "/" + name;
    {
      TypeFile f(p);
      ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
    }
    Child killed([&](Child& me) {
      rt::Temporary t;
      me.report(t.make(p));
      me.await();
    });
    ASSERT_EQ(killed.next(), 1);
    killed.kill();
    EXPECT_EQ(namesIn(folder).size(), 2u) << "no temporary beside the file";
    EXPECT_EQ(replaceWith(p, 8, 5000), 0) << rt::ERROR();
    EXPECT_EQ(namesIn(folder), std::set<std::string>{name});
    EXPECT_EQ(stepsIn<TypeFile>(p), steps(8, 8));
    EXPECT_TRUE(rt::copyDataFile(source, p)) << rt::ERROR();
    EXPECT_EQ(stepsIn<TypeFile>(p), steps(7, 7));
    EXPECT_EQ(namesIn(folder), std::set<std::string>{name});
  }
}

// A writer that cannot make its temporary says why: with no descriptor
// left to the process, a CREATE says so, not that access is denied.
TEST_F(KilledWriters, ATemporaryThatCannotBeMadeSaysWhy) {
  const std::string p = path("app.ltf");
#if defined(__has_feature)
#if __has_feature(undefined_behavior_sanitizer)
  GTEST_SKIP() << "the sanitizer's check of each object's type needs a descriptor of its own";
#endif
#endif
  Child c([&](Child& me) {
    int lowest = ::open("/dev/null", O_RDONLY);
    struct rlimit few {static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
    if (lowest < 0 || ::setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(9);
    ::close(lowest);  // none is left for the temporary's lock file
    TypeFile f(p);
    me.report(rt::CREATE(f) ? 0 : rt::ERRORCODE());
    me.report(rt::FILEERROR() == std::strerror(EMFILE));
  });
  EXPECT_EQ(c.next(), rt::err::FileSystem);
  EXPECT_EQ(c.next(), 1);
  EXPECT_EQ(c.exitCode(), 0);
  EXPECT_EQ(namesIn(dir), std::set<std::string>{});
}

// Fails, in the process that installs it, the reads of a database named
// "eio.ltf" as a failing disk does (EIO), from its failFrom-th read on.
const sqlite3_io_methods* gUnixMethods = nullptr;
sqlite3_io_methods gFailingReads;
int gReads = 0, gFailFrom = 1;
int failRead(sqlite3_file* f, void* into, int amount, sqlite3_int64 at) {
  if (++gReads < gFailFrom) return gUnixMethods->xRead(f, into, amount, at);
  errno = EIO;
  return SQLITE_IOERR_READ;
}
int failingControl(sqlite3_file* f, int op, void* arg) {
  if (op != SQLITE_FCNTL_LAST_ERRNO) return gUnixMethods->xFileControl(f, op, arg);
  *static_cast<int*>(arg) = EIO;
  return SQLITE_OK;
}
int openFailingReads(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  auto* unix = static_cast<sqlite3_vfs*>(vfs->pAppData);
  int rc = unix->xOpen(unix, name, f, flags, out);
  if (rc == SQLITE_OK && name && std::string_view(name).ends_with("/eio.ltf") && f->pMethods) {
    gUnixMethods = f->pMethods;
    gFailingReads = *f->pMethods;
    gFailingReads.xRead = failRead;
    gFailingReads.xFileControl = failingControl;
    f->pMethods = &gFailingReads;
  }
  return rc;
}
void failReadsOfEio(int from) {
  gFailFrom = from;
  static sqlite3_vfs vfs = *sqlite3_vfs_find("unix");
  vfs.zName = "failing-reads";
  vfs.pAppData = sqlite3_vfs_find("unix");
  vfs.xOpen = openFailingReads;
  vfs.pNext = nullptr;
  sqlite3_vfs_register(&vfs, 1);
}

// An OPEN whose reads of the file the disk refuses says what the disk said
// (not that access is denied, nor that all went well): SQLite's own first
// read of the file's beginning, or the header check's after it.
TEST_F(KilledWriters, AReadTheDiskRefusesOnOpeningSaysWhy) {
  const std::string p = path("eio.ltf");
  writeSteps(p, 1, 3);
  for (int from : {1, 2}) {
    SCOPED_TRACE(from);
    Child c([&](Child& me) {
      failReadsOfEio(from);
      TypeFile f(p);
      me.report(rt::OPEN(f, 0x42) ? 0 : rt::ERRORCODE());
      me.report(rt::FILEERROR() == std::strerror(EIO));
    });
    EXPECT_EQ(c.next(), rt::err::FileSystem);
    EXPECT_EQ(c.next(), 1);
    EXPECT_EQ(c.exitCode(), 0);
  }
  EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 3));
}

// A save needs room for about the new file, not for it and a log as well:
// with room for a quarter more than the new file it lands; with room for
// half of it, it says the disk is full and leaves the old file whole with
// nothing beside it.
TEST_F(KilledWriters, ASaveNeedsRoomForAboutTheNewFile) {
  SmallDisk disk(path("full"), "16m");
  if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here (it needs root)";
  constexpr int kRecords = 4000;
  auto save = [&](const std::string& p) {
    rt::Replacement r;
    if (!r.begin(p, 5000)) return rt::ERRORCODE();
    {
      TypeFile f(r.builtName());
      if (!rt::CREATE(f) || !rt::OPEN(f, 0x42)) return rt::ERRORCODE();
      rt::STREAM(f);
      for (int k = 0; k < kRecords; ++k) {
        put(f, 100 + k, k);
        if (!rt::ADD(f)) return rt::ERRORCODE();
      }
      if (!rt::FLUSH(f)) return rt::ERRORCODE();
    }
    return r.commit(5000) ? 0L : rt::ERRORCODE();
  };
  const std::string sized = disk.folder() + "/sized.ltf";
  writeSteps(sized, 1, 1);
  ASSERT_EQ(save(sized), 0) << rt::ERROR();
  const auto size = static_cast<long>(fs::file_size(sized));
  fs::remove(sized);
  for (double share : {1.25, 0.5}) {
    SCOPED_TRACE(share);
    const std::string folder = disk.folder() + "/" + std::to_string(share);
    fs::create_directory(folder);
    const std::string p = folder + "/app.ltf";
    writeSteps(p, 1, 20);
    disk.fill(static_cast<long>(size * share));
    const long outcome = save(p);
    const std::string said = rt::FILEERROR();
    disk.empty();
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"app.ltf"});
    if (share > 1) {
      EXPECT_EQ(outcome, 0) << said;
      EXPECT_EQ(stepsIn<TypeFile>(p).size(), static_cast<std::size_t>(kRecords));
    } else {
      EXPECT_EQ(outcome, rt::err::FileSystem);
      EXPECT_EQ(said, "No space left on device");
      EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 20));
      EXPECT_EQ(integrity(p), "ok");
    }
  }
}

// A save, a copy and a CREATE through a symbolic link change the file the
// link names; the link stays a link.
TEST_F(KilledWriters, ASaveACopyAndACreateThroughALinkKeepTheLink) {
  fs::create_directory(path("real"));
  writeSteps(path("real/a.ltf"), 1, 3);
  fs::create_symlink("real/a.ltf", path("a.ltf"));
  ASSERT_EQ(replaceWith(path("a.ltf"), 8, 5000), 0) << rt::ERROR();
  EXPECT_TRUE(fs::is_symlink(path("a.ltf")));
  EXPECT_EQ(stepsIn<TypeFile>(path("real/a.ltf")), steps(8, 8));

  writeSteps(path("source.ltf"), 4, 6);
  fs::create_symlink("real/b.ltf", path("b.ltf"));  // names a file not made yet
  ASSERT_TRUE(rt::copyDataFile(path("source.ltf"), path("b.ltf"))) << rt::ERROR();
  EXPECT_TRUE(fs::is_symlink(path("b.ltf")));
  EXPECT_EQ(stepsIn<TypeFile>(path("real/b.ltf")), steps(4, 6));
  ASSERT_TRUE(rt::copyDataFile(path("real/a.ltf"), path("b.ltf"))) << rt::ERROR();
  EXPECT_TRUE(fs::is_symlink(path("b.ltf")));
  EXPECT_EQ(stepsIn<TypeFile>(path("real/b.ltf")), steps(8, 8));

  {
    TypeFile f(path("a.ltf"));
    ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
  }
  EXPECT_TRUE(fs::is_symlink(path("a.ltf")));
  EXPECT_EQ(stepsIn<TypeFile>(path("real/a.ltf")), steps(1, 0));
  EXPECT_EQ(namesIn(path("real")), (std::set<std::string>{"a.ltf", "b.ltf"}));
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"a.ltf", "b.ltf", "real", "source.ltf"}));
}

// A copy killed part-way leaves its temporary (and SQLite's journal); the
// next copy to that target takes them away.
TEST_F(KilledWriters, TheNextCopyRemovesWhatAKilledCopyLeft) {
  std::string source = path("big.ltf");
  {
    TypeFile f(source);
    ASSERT_TRUE(rt::OPEN(f, 0x42)) << rt::ERROR();
    ASSERT_TRUE(rt::STREAM(f));
    for (long s = 1; s <= 20000; ++s) {
      put(f, s, 0);
      ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
    }
    ASSERT_TRUE(rt::FLUSH(f));
  }
  fs::create_directory(path("backup"));
  int killedWithLeftovers = 0;
  for (int trial = 0; trial < 5 && killedWithLeftovers == 0; ++trial) {
    Child copier([&](Child& me) {
      me.report(0);
      me.report(rt::copyDataFile(source, path("backup/big.ltf")) ? 1 : 2);
    });
    ASSERT_EQ(copier.next(), 0);
    // Killed once its temporary has something in it.
    bool building = false;
    for (auto until = std::chrono::steady_clock::now() + 60s; !building && std::chrono::steady_clock::now() < until;) {
      std::error_code ec;
      for (const std::string& n : namesIn(path("backup")))
        if (n.rfind(".big.ltf.new-", 0) == 0 && fs::file_size(path("backup/" + n + "/file.new"), ec) > 0 && !ec)
          building = true;
      if (building || copier.ended()) break;
      std::this_thread::sleep_for(1ms);
    }
    copier.kill();
    auto names = namesIn(path("backup"));
    names.erase("big.ltf");
    if (!names.empty()) ++killedWithLeftovers;
  }
  ASSERT_GT(killedWithLeftovers, 0) << "no kill came while a copy was being built";
  ASSERT_TRUE(rt::copyDataFile(source, path("backup/big.ltf"))) << rt::ERROR();
  EXPECT_EQ(namesIn(path("backup")), std::set<std::string>{"big.ltf"});
  EXPECT_EQ(stepsIn<TypeFile>(path("backup/big.ltf")).size(), 20000u);
}

// On a disk too full for it, a CREATE fails, says the disk is full and leaves
// what was there (no file, or the old one whole) with nothing beside it;
// whatever room is left.
// A sound file that cannot be opened for want of room is not called damaged.
TEST_F(KilledWriters, ACreateOnAFullDiskLeavesWhatWasThere) {
  SmallDisk disk(path("full"), "1m");
  if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here (it needs root)";
  int failed = 0;
  for (long room : {0L, 8L << 10, 24L << 10, 40L << 10, 56L << 10, 64L << 10, 72L << 10, 80L << 10, 128L << 10}) {
    SCOPED_TRACE("room " + std::to_string(room));
    disk.empty();
    const std::string folder = disk.folder() + "/" + std::to_string(room);
    fs::create_directory(folder);
    const std::string old = folder + "/old.ltf", fresh = folder + "/new.ltf";
    writeSteps(old, 1, 20);
    disk.fill(room);
    std::map<std::string, bool> made;
    for (const std::string& p : {old, fresh}) {
      TypeFile f(p);
      made[p] = rt::CREATE(f);
      if (!made[p]) {
        ++failed;
        EXPECT_EQ(rt::FILEERROR(), "No space left on device") << rt::ERRORCODE() << " " << rt::ERROR();
      }
    }
    std::set<std::string> there = {"old.ltf"};
    if (made[fresh]) there.insert("new.ltf");
    EXPECT_EQ(namesIn(folder), there);
    if (room == 0 && !made[old]) {
      TypeFile f(old);
      if (!rt::OPEN(f, 0x42)) {
        EXPECT_NE(rt::ERRORCODE(), rt::err::BadFile) << rt::ERROR();
        EXPECT_NE(rt::ERRORCODE(), rt::err::InvalidFile) << rt::ERROR();
      }
    }
    disk.empty();
    EXPECT_EQ(stepsIn<TypeFile>(old), made[old] ? steps(1, 0) : steps(1, 20));
    if (made[fresh]) {
      EXPECT_EQ(stepsIn<TypeFile>(fresh), steps(1, 0));
    }
    EXPECT_EQ(integrity(old), "ok");
  }
  EXPECT_GT(failed, 0) << "no CREATE met a full disk";
}

// A replacement given the stamp of the records its writer read lands only
// over those records: not over a change made since, and not when the writer
// could not take the stamp ("" says nothing of what it read).
TEST_F(KilledWriters, AReplacementLandsOnlyOverTheRecordsItsWriterRead) {
  enum class Given { Nothing, AsRead, NotTaken };
  struct Case {
    const char* name;
    Given given;
    bool changedSince, lands;
  };
  const Case cases[] = {
      {"no stamp to check", Given::Nothing, true, true},
      {"unchanged since read", Given::AsRead, false, true},
      {"changed since read", Given::AsRead, true, false},
      {"no stamp could be taken", Given::NotTaken, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = path("stamped" + std::to_string(++n) + ".ltf");
    writeSteps(p, 1, 5);
    std::optional<std::string> read;
    if (c.given == Given::AsRead) read = rt::contentStamp(p);
    if (c.given == Given::NotTaken) read = "";
    if (c.changedSince) writeSteps(p, 6, 6);
    rt::Replacement r;
    ASSERT_TRUE(r.begin(p, 5000)) << rt::ERROR();
    {
      TypeFile f(r.builtName());
      ASSERT_TRUE(rt::CREATE(f) && rt::OPEN(f, 0x42)) << rt::ERROR();
      put(f, 99, 0);
      ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
    }
    EXPECT_EQ(r.commit(5000, read), c.lands) << rt::ERROR();
    EXPECT_EQ(r.changed(), !c.lands);
    EXPECT_EQ(stepsIn<TypeFile>(p), c.lands ? steps(99, 99) : steps(1, c.changedSince ? 6 : 5));
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".new-"), std::string::npos) << e.path();
  }
}

// Whether a writer has announced that a new file is about to replace the one
// whose lock file this is (the lock byte it holds from then to the landing).
bool replacementAnnounced(const std::string& lockPath) {
  int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 8;
  fl.l_len = 1;
  bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// A replacement waits for a reader that holds the file. An open that comes
// meanwhile waits for the new file instead of being refused by the landing or
// holding it off, and readers that keep coming and going do not keep it from
// landing: none of their opens fails.
TEST_F(KilledWriters, AnOpenMeetingAReplacementWaitsForTheNewFile) {
  std::string p = path("replaced.ltf");
  writeSteps(p, 1, 5);
  constexpr int kReadOnly = rt::access::ReadOnly | rt::access::DenyNone;
  Child holder([&](Child& me) {
    TypeFile f(p);
    if (!rt::OPEN(f, kReadOnly)) _exit(2);
    me.report(rt::RECORDS(f));
    me.await();
    rt::CLOSE(f);
  });
  ASSERT_EQ(holder.next(), 5);
  std::vector<std::unique_ptr<Child>> comers;
  for (int k = 0; k < 2; ++k)
    comers.push_back(std::make_unique<Child>([&](Child& me) {
      long refused = 0, opens = 0;
      while (!me.told()) {
        TypeFile f(p);
        if (rt::OPEN(f, kReadOnly)) ++opens;
        else ++refused;
      }
      me.report(opens);
      me.report(refused);
    }));
  Child saver([&](Child& me) {
    rt::Replacement r;
    if (!r.begin(p, 5000)) _exit(2);
    {
      TypeFile f(r.builtName());
      if (!rt::CREATE(f) || !rt::OPEN(f, 0x42)) _exit(3);
      for (long s = 1; s <= 6; ++s) {
        put(f, s, 0);
        if (!rt::ADD(f)) _exit(4);
      }
    }
    me.report(r.commit(60000) ? 0 : rt::ERRORCODE());
  });
  auto until = std::chrono::steady_clock::now() + 60s;
  while (!replacementAnnounced(p + "-lock") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(replacementAnnounced(p + "-lock")) << "the replacement never waited for the holder";
  Child late([&](Child& me) {
    TypeFile f(p);
    me.report(rt::OPEN(f, kReadOnly) ? rt::RECORDS(f) : -rt::ERRORCODE());
  });
  holder.go();
  EXPECT_EQ(saver.next(), 0) << "the replacement did not land";
  EXPECT_EQ(late.next(), 6) << "the late open did not read the new file";
  for (auto& c : comers) {
    c->go();
    c->next();  // its opens
    EXPECT_EQ(c->next(), 0) << "opens refused";
  }
  // Each has closed the file before SQLite's own check opens it: a last
  // connection still closing would keep that check out for a moment.
  for (Child* c : {&holder, &saver, &late}) EXPECT_EQ(c->exitCode(), 0);
  for (auto& c : comers) EXPECT_EQ(c->exitCode(), 0);
  EXPECT_EQ(integrity(p), "ok");
}


// Another program that has the file open (a descriptor alone, as `tail -f`
// keeps one; a session of the sqlite3 tool that has read it) and keeps it past
// the save's wait: the save names the program and says that nothing was
// written, and the file is as it was. Given time, the save waits for the
// program to close the file and lands. Saved as an ordinary user: of a file
// of the saver's own, the kernel says whether anyone has it open; of another
// user's, it does not, and the descriptors of the saver's processes are
// looked through.
TEST_F(KilledWriters, ASaveKeptOutByAnotherProgramSaysWhichAndWritesNothing) {
  enum class Holds { Descriptor, SqliteSession };
  struct Case {
    const char* program;
    Holds holds;
    bool othersFile;
  };
  const Case cases[] = {
      {"tail", Holds::Descriptor, false},
      {"sqlite3", Holds::SqliteSession, false},
      {"tail", Holds::Descriptor, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.othersFile ? ", another user's file" : ", the saver's file"));
    const std::string folder = path("held" + std::to_string(++n)), p = folder + "/app.ltf", said = path("said");
    fs::create_directory(folder);
    writeSteps(p, 1, 5);
    if (c.othersFile) {
      if (::geteuid() != 0) continue;  // only root gives a file to another user
      ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
      ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
    }
    Child holder([&](Child& me) {
      if (!dropPrivileges()) _exit(2);
      ::prctl(PR_SET_NAME, c.program);
      int fd = -1;
      sqlite3* db = nullptr;
      if (c.holds == Holds::Descriptor && (fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC)) < 0) _exit(3);
      if (c.holds == Holds::SqliteSession &&
          (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
           sqlite3_exec(db, "SELECT * FROM records", nullptr, nullptr, nullptr) != SQLITE_OK))
        _exit(4);
      me.report(::getpid());
      me.await();
      if (fd >= 0) ::close(fd);
      sqlite3_close(db);
      me.report(0);
    });
    const long pid = holder.next();
    ASSERT_GT(pid, 0) << "the holder failed";
    auto save = [&](long waitMs) {
      return [&, waitMs](Child& me) {
        if (!dropPrivileges()) _exit(2);
        long outcome = replaceWith(p, 99, waitMs);
        std::ofstream(said) << rt::ERROR();
        me.report(outcome);
      };
    };
    {
      Child saver(save(300));
      EXPECT_EQ(saver.next(), rt::err::NoAccess);
      EXPECT_EQ(saver.exitCode(), 0);
    }
    std::ifstream in(said);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Another program has the file open (" + std::string(c.program) + ", process " +
                        std::to_string(pid) + "): nothing was written");
    EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 5));

    Child saver(save(60000));
    auto until = std::chrono::steady_clock::now() + 60s;
    while (!replacementAnnounced(p + "-lock") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(replacementAnnounced(p + "-lock")) << "the save never waited for the holder";
    holder.go();
    EXPECT_EQ(holder.next(), 0);
    EXPECT_EQ(saver.next(), 0) << "the save did not land once the holder had closed the file";
    for (Child* k : {&holder, &saver}) EXPECT_EQ(k->exitCode(), 0);
    EXPECT_EQ(stepsIn<TypeFile>(p), steps(99, 99));
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"app.ltf"});
  }
}

// A file made read-only while its save waited for its turn or its holders
// is not replaced: the check is made again just before the move, and the
// message says read-only.
TEST_F(KilledWriters, AFileMadeReadOnlyDuringASaveIsNotReplaced) {
  const std::string p = path("app.ltf");
  writeSteps(p, 1, 3);
  rt::Replacement r;
  ASSERT_TRUE(r.begin(p, 5000)) << rt::ERROR();
  {
    TypeFile f(r.builtName());
    ASSERT_TRUE(rt::CREATE(f) && rt::OPEN(f, 0x42)) << rt::ERROR();
    put(f, 9, 0);
    ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
  }
  ASSERT_EQ(::chmod(p.c_str(), 0444), 0);
  EXPECT_FALSE(r.commit(5000));
  EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  EXPECT_NE(rt::ERROR().find("read-only"), std::string::npos) << rt::ERROR();
  ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
  EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 3));
  EXPECT_EQ(namesIn(dir), std::set<std::string>{"app.ltf"});
}

// A copy of a file that is not a database (an empty one, a text) follows the
// rule of every other: a read-only target is refused and kept, whoever runs;
// a target's mode is kept; nothing is left beside it.
TEST_F(KilledWriters, ACopyOfAFileThatIsNotADatabaseFollowsTheRule) {
  const std::string empty = path("empty.ltf"), text = path("notes.txt"), ro = path("ro.ltf"), kept = path("kept.txt");
  std::ofstream(empty).flush();
  std::ofstream(text) << "plain text\n";
  writeSteps(ro, 1, 3);
  ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
  std::ofstream(kept) << "old";
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  for (const std::string& from : {empty, text}) {
    SCOPED_TRACE(from);
    EXPECT_FALSE(rt::copyDataFile(from, ro));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::NoAccess);
  }
  struct stat st {};
  ASSERT_EQ(::stat(ro.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ASSERT_EQ(::chmod(ro.c_str(), 0644), 0);
  EXPECT_EQ(stepsIn<TypeFile>(ro), steps(1, 3));
  ASSERT_TRUE(rt::copyDataFile(text, kept)) << rt::ERROR();
  std::ifstream in(kept);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "plain text\n");
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_TRUE(rt::copyDataFile(empty, path("new.ltf"))) << rt::ERROR();
  EXPECT_EQ(fs::file_size(path("new.ltf")), 0u);
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"empty.ltf", "notes.txt", "ro.ltf", "kept.txt", "new.ltf"}));
}

// A holder another user's descriptor cannot show (root has the file open to
// write; the saver, an ordinary user, cannot look through root's
// descriptors): the kernel still says the file is open, and the save waits,
// then says so without a name and writes nothing.
TEST_F(KilledWriters, ASaveKeptOutByAHolderThatCannotBeSeenSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is needed";
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  const std::string folder = path("nobody"), p = folder + "/app.ltf";
  fs::create_directory(folder);
  writeSteps(p, 1, 5);
  for (const std::string& n : {folder, p}) {
    ASSERT_EQ(::chown(n.c_str(), 65534, 65534), 0);
  }
  if (!nobodyEnters(folder)) GTEST_SKIP() << "another user cannot reach the test's folder (a private TMPDIR)";
  Child holder([&](Child& me) {
    me.report(::open(p.c_str(), O_RDWR | O_CLOEXEC) >= 0);
    me.await();
  });
  ASSERT_EQ(holder.next(), 1);
  Child saver([&](Child& me) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(9);
    const long outcome = replaceWith(p, 99, 300);
    me.report(outcome);
    me.report(rt::ERROR() == "Another program has the file open: nothing was written");
  });
  EXPECT_EQ(saver.next(), rt::err::NoAccess);
  EXPECT_EQ(saver.next(), 1) << "the message names no holder and says nothing was written";
  holder.kill();
  EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 5));
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"app.ltf"});
}

// A folder another program keeps locked (anyone who may read it can) keeps
// a CREATE waiting only so long: it then says the folder is held and makes
// nothing; once the folder is free, the CREATE lands.
TEST_F(KilledWriters, ACreateInAFolderHeldByAnotherProgramWaitsBoundedThenSaysSo) {
  const std::string folder = path("held"), p = folder + "/new.ltf";
  fs::create_directory(folder);
  Child holder([&](Child& me) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    me.report(fd >= 0 && ::flock(fd, LOCK_EX) == 0);
    me.await();
  });
  ASSERT_EQ(holder.next(), 1);
  {
    TypeFile f(p);
    EXPECT_FALSE(rt::CREATE(f));
    EXPECT_EQ(rt::ERRORCODE(), rt::err::IsLocked);
    EXPECT_NE(rt::ERROR().find("holds the folder"), std::string::npos) << rt::ERROR();
  }
  EXPECT_EQ(namesIn(folder), std::set<std::string>{});
  holder.kill();
  TypeFile f(p);
  EXPECT_TRUE(rt::CREATE(f)) << rt::ERROR();
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"new.ltf"});
}

// The POSIX ACL as the kernel stores it: owner rw, the user nobody nothing,
// group and mask r, others r.
std::string aclShuttingOutNobody() {
  std::string v;
  auto u32 = [&](std::uint32_t x) { v.append(reinterpret_cast<const char*>(&x), 4); };
  auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
    v.append(reinterpret_cast<const char*>(&tag), 2);
    v.append(reinterpret_cast<const char*>(&perm), 2);
    u32(id);
  };
  u32(2);                           // version
  entry(0x01, 6, 0xFFFFFFFFu);      // user::rw-
  entry(0x02, 0, 65534);            // user:nobody:---
  entry(0x04, 4, 0xFFFFFFFFu);      // group::r--
  entry(0x10, 4, 0xFFFFFFFFu);      // mask::r--
  entry(0x20, 4, 0xFFFFFFFFu);      // other::r--
  return v;
}

// A save and a copy keep what the old file had beyond its mode: its ACL (a
// 0644 file that shuts the user nobody out stays shut to nobody), its other
// extended attributes, and its set-id and sticky bits.
TEST_F(KilledWriters, ReplacementsKeepTheFilesAclAttributesAndSetIdBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user is needed";
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  const std::string source = path("source.ltf");
  writeSteps(source, 7, 7);
  const std::string acl = aclShuttingOutNobody();
  for (Whole w : {Whole::Save, Whole::Copy}) {
    SCOPED_TRACE(nameOf(w));
    const std::string p = path(std::string("acl") + std::to_string(static_cast<int>(w)) + ".ltf");
    writeSteps(p, 1, 3);
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    if (::setxattr(p.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
      GTEST_SKIP() << "no ACL on this file system: " << std::strerror(errno);
    if (::setxattr(p.c_str(), "user.origin", "team", 4, 0) != 0)
      GTEST_SKIP() << "no attributes of users' on this file system: " << std::strerror(errno);
    auto nobodyReads = [&] {
      Child other([&](Child& me) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(9);
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        me.report(fd >= 0);
      });
      return other.next();
    };
    ASSERT_EQ(nobodyReads(), 0);
    ASSERT_EQ(replaceBy(w, p, source), 0) << rt::ERROR();
    EXPECT_EQ(nobodyReads(), 0) << "the ACL went with the old file";
    char origin[16] = {};
    EXPECT_EQ(::getxattr(p.c_str(), "user.origin", origin, sizeof origin), 4);
    EXPECT_STREQ(origin, "team");
  }
  for (mode_t mode : {04755, 02750, 06711, 01644}) {
    SCOPED_TRACE(mode);
    const std::string p = path("setid.ltf");
    writeSteps(p, 1, 3);
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    ASSERT_EQ(replaceWith(p, 9, 5000), 0) << rt::ERROR();
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    fs::remove(p);
  }
}

// The log and index a read-only session left are cleared for the next
// writer only while the log holds nothing: records a killed writer left in
// the log stay with the file.
TEST_F(KilledWriters, ReadOnlyLeftoversWithRecordsInTheirLogStay) {
  const std::string p = path("app.ltf");
  writeSteps(p, 1, 3);
  Child writer([&](Child& me) {
    TypeFile f(p);
    if (!rt::OPEN(f, 0x42)) _exit(2);
    for (long s = 4; s <= 6; ++s) {
      put(f, s, 0);
      if (!rt::ADD(f)) _exit(3);
    }
    me.report(1);
    _exit(0);  // killed, as it were: its log is not folded into the file
  });
  ASSERT_EQ(writer.next(), 1);
  ASSERT_GT(fs::file_size(p + "-wal"), 0u);
  for (const char* beside : {"-wal", "-shm"}) {
    ASSERT_EQ(::chmod((p + beside).c_str(), 0444), 0);
  }
  // As an ordinary user, whom the log's mode keeps from writing it.
  EXPECT_EQ(reportAsOrdinaryUser([&] {
              rt::clearReadOnlyLeftovers(p);
              return 0L;
            }),
            0);
  EXPECT_TRUE(fs::exists(p + "-wal"));
  EXPECT_TRUE(fs::exists(p + "-shm"));
  for (const char* beside : {"-wal", "-shm"}) {
    ASSERT_EQ(::chmod((p + beside).c_str(), 0644), 0);
  }
  EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 6));
}

// A temporary's name, cut where the target's name is long, is never cut
// inside a character of UTF-8, and fits with its longest side file.
TEST_F(KilledWriters, ALongNameIsCutAtACharactersBoundary) {
  for (std::size_t bytes : {2u, 3u, 4u}) {
    SCOPED_TRACE(bytes);
    const std::string letter = bytes == 2 ? "\xC3\xA9" : bytes == 3 ? "\xE2\x82\xAC" : "\xF0\x9F\x98\x80";
    std::string name;
    while (name.size() + bytes <= 250) name += letter;
    const std::string prefix = rt::temporaryPrefix(dir + "/" + name);
    const std::string cut = prefix.substr(dir.size() + 2, prefix.size() - dir.size() - 2 - 5);  // "/." and ".new-"
    EXPECT_LE(prefix.size() - dir.size() - 1 + 6, static_cast<std::size_t>(NAME_MAX));
    EXPECT_EQ(cut.size() % bytes, 0u) << "cut inside a character";
    EXPECT_EQ(name.compare(0, cut.size(), cut), 0);
    rt::Temporary t;
    ASSERT_TRUE(t.make(dir + "/" + name)) << std::strerror(errno);
  }
}

// A name with no room for its lock file's suffix (251 to 255 bytes) is
// refused by a copy and a save with a word that says so, and nothing is made.
TEST_F(KilledWriters, ANameTooLongForItsLockFileSaysSo) {
  const std::string source = path("source.ltf");
  writeSteps(source, 7, 7);
  for (std::size_t length : {251u, 255u}) {
    SCOPED_TRACE(length);
    const std::string p = path(std::string(length - 4, 'n') + ".ltf");
    EXPECT_FALSE(rt::copyDataFile(source, p));
    EXPECT_NE(rt::ERROR().find("too long"), std::string::npos) << rt::ERROR();
    EXPECT_EQ(replaceWith(p, 8, 1000), rt::err::BadName);
    EXPECT_EQ(namesIn(dir), std::set<std::string>{"source.ltf"});
  }
}

// Records a writer left only in the file's log (its last close could not
// fold them in) on a disk that has since filled: a copy onto the file says
// the disk is full and where the records are, names no program, and writes
// nothing; the records are all there once the disk has room.
TEST_F(KilledWriters, ALogTheFullDiskCannotFoldInIsNotTakenForAHolder) {
  SmallDisk disk(path("full"), "16m");
  if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here (it needs root)";
  const std::string p = disk.folder() + "/app.ltf", source = path("source.ltf");
  writeSteps(source, 7, 7);
  writeSteps(p, 1, 3);
  Child writer([&](Child& me) {
    TypeFile f(p);
    if (!rt::OPEN(f, 0x42) || !rt::STREAM(f)) _exit(2);
    for (long s = 4; s <= 2000; ++s) {
      put(f, s, 0);
      if (!rt::ADD(f)) _exit(3);
    }
    if (!rt::FLUSH(f)) _exit(4);
    me.report(1);
    _exit(0);  // its log is not folded into the file
  });
  ASSERT_EQ(writer.next(), 1);
  ASSERT_GT(fs::file_size(p + "-wal"), 256u * 1024);
  disk.fill(128 * 1024);
  EXPECT_FALSE(rt::copyDataFile(source, p));
  const std::string said = rt::FILEERROR();
  disk.empty();
  EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  EXPECT_NE(said.find(p + "-wal"), std::string::npos) << said;
  EXPECT_EQ(said.find("Another program"), std::string::npos) << said;
  EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 2000));
}

// A CLOSE whose log the disk has no room to fold back into the file says
// so, and where the records are (once, for the end of the command too);
// they are all read from the log when the disk has room again.
TEST_F(KilledWriters, ACloseTheFullDiskCannotFoldSaysWhereTheRecordsAre) {
  SmallDisk disk(path("full"), "16m");
  if (!disk.mounted()) GTEST_SKIP() << "no small disk can be mounted here (it needs root)";
  const std::string p = disk.folder() + "/app.ltf";
  writeSteps(p, 1, 3);
  rt::takeUnfoldedLogs();
  {
    TypeFile f(p);
    ASSERT_TRUE(rt::OPEN(f, 0x42) && rt::STREAM(f)) << rt::ERROR();
    for (long s = 4; s <= 2000; ++s) {
      put(f, s, 0);
      ASSERT_TRUE(rt::ADD(f)) << rt::ERROR();
    }
    ASSERT_TRUE(rt::FLUSH(f)) << rt::ERROR();
    ASSERT_GT(fs::file_size(p + "-wal"), 256u * 1024);
    disk.fill(128 * 1024);
    rt::CLOSE(f);
  }
  const long code = rt::ERRORCODE();
  const std::string said = rt::FILEERROR();
  const std::vector<std::string> kept = rt::takeUnfoldedLogs();
  disk.empty();
  EXPECT_EQ(code, rt::err::FileSystem);
  EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
  EXPECT_NE(said.find(p + "-wal"), std::string::npos) << said;
  EXPECT_EQ(kept, std::vector<std::string>{said});
  EXPECT_TRUE(rt::takeUnfoldedLogs().empty());
  EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 2000));
}

// An immutable file is read-only to every writer, root included: a save and
// a copy onto it say read-only and leave it as it was.
TEST_F(KilledWriters, AnImmutableFileIsReadOnlyToASaveAndACopy) {
  const std::string p = path("app.ltf"), source = path("source.ltf");
  writeSteps(p, 1, 3);
  writeSteps(source, 7, 7);
  auto immutable = [&](bool on) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  };
  if (!immutable(true)) GTEST_SKIP() << "no immutable files here: " << std::strerror(errno);
  for (Whole w : {Whole::Save, Whole::Copy}) {
    SCOPED_TRACE(nameOf(w));
    EXPECT_EQ(replaceBy(w, p, source), rt::err::NoAccess);
    EXPECT_NE(rt::ERROR().find("read-only"), std::string::npos) << rt::ERROR();
  }
  ASSERT_TRUE(immutable(false));
  EXPECT_EQ(stepsIn<TypeFile>(p), steps(1, 3));
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"app.ltf", "source.ltf"}));
}

// A file made new (a CREATE, a copy to a new name) gets the mode the umask
// gives, though it was built 0600 out of others' reach.
TEST_F(KilledWriters, AFileMadeNewGetsTheModeTheUmaskGives) {
  const std::string source = path("source.ltf");
  writeSteps(source, 7, 7);
  for (mode_t mask : {022, 027, 077}) {
    SCOPED_TRACE(mask);
    const mode_t was = ::umask(mask);
    const std::string made = path("made" + std::to_string(mask) + ".ltf"),
                      copied = path("copied" + std::to_string(mask) + ".ltf");
    {
      TypeFile f(made);
      EXPECT_TRUE(rt::CREATE(f)) << rt::ERROR();
    }
    EXPECT_TRUE(rt::copyDataFile(source, copied)) << rt::ERROR();
    ::umask(was);
    for (const std::string& p : {made, copied}) {
      struct stat st {};
      ASSERT_EQ(::stat(p.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << p;
    }
  }
}

// What a CREATE clears beside the name it makes (an old log, index or
// transaction marker of an earlier file of that name) is a regular file
// only: a person's folders, FIFO or link of those names stay. An empty
// private folder of a writer's own form that its maker left before it made
// its mark goes with the next writer of that file; one holding anything
// stays.
TEST_F(KilledWriters, OnlyRegularSideFilesAndEmptyBuildFoldersAreCleared) {
  const std::string p = path("new.ltf"), q = path("other.ltf");
  fs::create_directory(p + "-wal");
  fs::create_directory(p + "-shm");
  ASSERT_EQ(::mkfifo((p + "-txn").c_str(), 0600), 0);
  std::ofstream(path("kept")) << "kept";
  fs::create_symlink(path("kept"), q + "-wal");
  fs::create_directory(path(".new.ltf.new-Empty1"));
  fs::create_directory(path(".new.ltf.new-Notes1"));
  std::ofstream(path(".new.ltf.new-Notes1/notes.txt")) << "notes";
  for (const std::string& made : {p, q}) {
    TypeFile f(made);
    ASSERT_TRUE(rt::CREATE(f)) << rt::ERROR();
  }
  EXPECT_EQ(namesIn(dir), (std::set<std::string>{"new.ltf", "new.ltf-wal", "new.ltf-shm", "new.ltf-txn", "kept",
                                                 ".new.ltf.new-Notes1", "other.ltf", "other.ltf-wal"}));
  EXPECT_TRUE(fs::is_directory(p + "-wal"));
  EXPECT_TRUE(fs::is_directory(p + "-shm"));
  EXPECT_TRUE(fs::is_fifo(p + "-txn"));
  EXPECT_TRUE(fs::is_symlink(q + "-wal"));
  std::string kept;
  std::getline(std::ifstream(path("kept")), kept);
  EXPECT_EQ(kept, "kept");
}

}  // namespace
