// Replacing a record file whole: the temporaries a writer builds beside its
// target and the sweep of those a killed writer left, the holders a
// replacement waits for, the move into place, Replacement and the copy.
//
// A new file is built under a temporary beside the target and moved into the
// target's place when whole, so that a failure at any moment leaves the old
// file or the new one, with nothing beside it.

#include <sodium.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/rt/error.h"
#include "platform/rt/file_impl.h"
#include "platform/rt/file_replace.h"
#include "platform/rt/file_sql.h"
#include "platform/rt/path.h"
#include "platform/win/lockedfile.h"

namespace rt {

namespace {

// Holds an exclusive lock on a folder while it lives, so that the processes
// creating files in it take turns: between its check that no file is there
// and its move into place, no other creator can put one there or start using
// a log beside it.
class FolderLock {
 public:
  explicit FolderLock(const std::string& disk) {
    fd_ = ::open(folderOf(disk).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// What SQLite (its log, index and journal) and the share locks keep beside a database.
constexpr std::array<std::string_view, 4> kBeside{"-wal", "-shm", "-journal", "-lock"};

// Removes a database file of this process's own and what lies beside it.
void removeDatabase(const std::string& path) {
  std::remove(path.c_str());
  for (std::string_view beside : kBeside) std::remove((path + std::string(beside)).c_str());
}

}  // namespace

Status createError(int code) {
  if (code == EACCES || code == EPERM || code == EROFS) return err::NoAccess;
  if (code == ENOENT || code == ENOTDIR || code == 0) return err::NoPath;
  return Status::driver(std::to_string(code), std::strerror(code));
}


// ---- the files a writer builds beside its target ----
//
// A new file is built under "TARGET.new-PID-N" (SQLite's log, index and
// journal, and our lock file, beside it with their suffixes) and moved into
// the target's place when whole. Its maker holds the turn byte of the
// temporary's own lock file ("TARGET.new-PID-N-lock") from before the file
// exists until it is gone or moved: a later writer removes a temporary only
// when it can take that byte itself, which it cannot while the maker runs,
// on this host or another, in any process namespace. Only names of exactly
// this form are ever removed; the process id in them only keeps names apart.

namespace {

// Whether `rest`, what follows "TARGET.new-" in a name, is one a writer of
// this program makes: "PID-N" (or "PID-XXXXXX", as earlier versions made
// them), bare or with a suffix of what lies beside a database. The base
// name, without the suffix, goes to `base`.
bool temporaryRest(const std::string& rest, std::string& base) {
  auto digits = [](std::string_view v) {
    return !v.empty() && v.size() <= 18 && v.find_first_not_of("0123456789") == std::string_view::npos;
  };
  auto dash = rest.find('-');
  if (dash == std::string::npos || !digits(std::string_view(rest).substr(0, dash))) return false;
  auto end = rest.find('-', dash + 1);
  std::string_view serial = std::string_view(rest).substr(dash + 1, end == std::string::npos ? end : end - dash - 1);
  bool legacy = serial.size() == 6 && std::all_of(serial.begin(), serial.end(), [](char c) {
                  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                });
  if (!digits(serial) && !legacy) return false;
  if (end != std::string::npos) {
    std::string_view suffix = std::string_view(rest).substr(end);
    if (std::find(kBeside.begin(), kBeside.end(), suffix) == kBeside.end()) return false;
  }
  base = rest.substr(0, end);
  return true;
}

}  // namespace

void sweepLeftovers(const std::string& target) {
  const std::string folder = folderOf(target);
  const std::string prefix = target.substr(target.find_last_of('/') + 1) + ".new-";
  std::set<std::string> bases;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string(), base;
    if (name.compare(0, prefix.size(), prefix) == 0 && temporaryRest(name.substr(prefix.size()), base))
      bases.insert(base);
  }
  for (const std::string& base : bases) {
    const std::string path = folder + "/" + prefix + base;
    ShareLock probe;
    if (probe.takeTurn(path + "-lock", 0) != 0) continue;  // its maker is at work
    // What a killed writer was building under it goes first (a CREATE of the built file).
    sweepLeftovers(path);
    removeDatabase(path);
  }
}

// ---- the holders a replacement waits for ----

namespace {

// Whether a descriptor of the file at `disk` is open anywhere, as the kernel
// answers it: a write lease is refused while any other open of the file
// exists, in any process of any user. 1: none is; 0: one is (perhaps this
// process's own); -1: the kernel does not say (a lease needs the file's owner
// or CAP_LEASE, and a local file system).
//
// The lease is asked for in a thread with a descriptor table of its own:
// closing a descriptor of a database drops every POSIX lock its process holds
// on it, SQLite's for this process's connections included, and this one's
// close then drops none of them. The close also lets the lease go at once;
// an open that meets it meanwhile waits that long, and the signal its
// breaking sends is one nobody handles.
int openAnywhere(const std::string& disk) {
  int answer = -1;
  try {
    std::thread([&] {
      if (::close_range(0, ~0U, CLOSE_RANGE_UNSHARE) != 0) return;
      int fd = ::open(disk.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) return;
      if (::fcntl(fd, F_SETSIG, SIGURG) == 0) {
        if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) answer = 1;
        else if (errno == EAGAIN) answer = 0;
      }
      ::close(fd);
    }).join();
  } catch (const std::system_error&) {
    // No thread to ask from: the descriptors are looked at instead.
  }
  return answer;
}

// Whether process `pid` has a descriptor of the file `want`.
bool hasOpen(const std::string& pid, const struct stat& want) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + pid + "/fd", ec)) {
    struct stat st {};
    if (::stat(fd.path().c_str(), &st) == 0 && st.st_dev == want.st_dev && st.st_ino == want.st_ino) return true;
  }
  return false;
}

}  // namespace

// A process other than this one that has the file at `disk` open, as fuser
// finds it: any descriptor of the file, through any name, even one that has
// not read it yet and so holds no lock and left no log; 0 when none is.
// `known`, one found before, is looked at first. Another user's processes
// are not seen (their descriptors cannot be read); a connection of SQLite's
// among them is found by its log.
pid_t openInAnotherProcess(const std::string& disk, pid_t known) {
  struct stat want {};
  if (::stat(disk.c_str(), &want) != 0) return 0;
  // Every process's descriptors are many to look through; the kernel knows
  // at once when there are none of the file.
  if (openAnywhere(disk) == 1) return 0;
  if (known > 0 && hasOpen(std::to_string(known), want)) return known;
  const std::string self = std::to_string(::getpid());
  std::error_code ec;
  for (const auto& p : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = p.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    if (hasOpen(pid, want)) return static_cast<pid_t>(std::stol(pid));
  }
  return 0;
}

bool heldBySqlite(const std::string& disk, pid_t& holder) {
  if (::access(disk.c_str(), F_OK) != 0) return false;
  if ((holder = openInAnotherProcess(disk, holder)) != 0) return true;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(disk.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  sqlite3_close_v2(db);
  return ::access((disk + "-wal").c_str(), F_OK) == 0 || ::access((disk + "-shm").c_str(), F_OK) == 0;
}

Status heldError(pid_t holder) {
  std::string which;
  if (holder > 0) {
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(holder) + "/comm");
    std::getline(comm, name);
    which = " (" + (name.empty() ? std::string() : name + ", ") + "process " + std::to_string(holder) + ")";
  }
  return Status::described(err::NoAccess, "Another program has the file open" + which + ": nothing was written");
}

// Moves a finished database `tmp` to `disk`: in place of a file there only
// when `replace`, else only where none is (another creator's file is then
// kept and tmp dropped). The caller sees that no holder has `disk` open.
Status placeFile(const std::string& tmp, const std::string& disk, bool replace) {
  FolderLock turn(disk);
  if (!replace && ::access(disk.c_str(), F_OK) == 0) {
    // Another process made the file first: that one is used.
    std::remove(tmp.c_str());
    return 0;
  }
  // No file of this name is there (or it is being replaced, with no other
  // holder): a write-ahead log beside it is left from an earlier file of the
  // name and must not be replayed into this one.
  std::remove((disk + "-wal").c_str());
  std::remove((disk + "-shm").c_str());
  std::remove(txnMarkerPath(disk).c_str());
  // A new file goes in only where none is: a link fails on an existing
  // name. A file system without links gets a plain move, which the folder
  // lock keeps from racing with another creator.
  int moved = replace ? std::rename(tmp.c_str(), disk.c_str()) : ::link(tmp.c_str(), disk.c_str());
  int code = errno;
  bool linked = !replace && moved == 0;
  if (!replace && moved != 0 && code != EEXIST && code != EACCES && code != EROFS && code != ENOSPC) {
    moved = std::rename(tmp.c_str(), disk.c_str());
    code = errno;
  }
  if (linked) std::remove(tmp.c_str());
  if (moved != 0) {
    if (!replace && code == EEXIST) std::remove(tmp.c_str());
    return !replace && code == EEXIST ? Status() : createError(code);
  }
  return 0;
}

// A built file moves without its log: refused while records are still only there.
Status logStillHolds(const std::string& built) {
  struct stat wal {};
  if (::stat((built + "-wal").c_str(), &wal) == 0 && wal.st_size > 0)
    return Status::driver("log", "the new file's records are still in its log");
  return 0;
}

Temporary::~Temporary() { drop(); }

bool Temporary::make(const std::string& target) {
  drop();
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = target + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    auto alive = std::make_unique<ShareLock>();
    if (long e = alive->takeTurn(name + "-lock", 0)) {
      if (e == err::IsLocked) continue;  // a sweeper looks at a leftover of the same name
      errno = e == err::NoPath ? ENOENT : EACCES;
      return false;
    }
    // Held before it exists: a sweeper never sees it unheld.
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // a leftover of an earlier process of this id
      const int cause = errno;
      alive.reset();  // its lock file's removal must not hide why
      errno = cause;
      return false;
    }
    ::close(fd);
    path_ = name;
    alive_ = std::move(alive);
    return true;
  }
  errno = EEXIST;
  return false;
}

void Temporary::remove() {
  if (!path_.empty()) removeDatabase(path_);
  drop();
}

void Temporary::drop() {
  alive_.reset();
  path_.clear();
}

// ---- copying ----

namespace {
// How long a copy waits for the target's other writers and holders, as a save does.
constexpr long kCopyWaitMs = 5000;
}  // namespace

std::string contentStamp(std::string_view name) {
  std::string disk = diskPath(name);
  if (::access(disk.c_str(), F_OK) != 0) return {};
  sqlite3* db = nullptr;
  std::string stamp;
  // A connection that may write (it writes nothing) is one that, as the
  // last to close, takes its log and index away with it.
  const bool writable = ::access(disk.c_str(), W_OK) == 0 && ::access(folderOf(disk).c_str(), W_OK) == 0;
  if (sqlite3_open_v2(disk.c_str(), &db, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    crypto_generichash_state h;
    crypto_generichash_init(&h, nullptr, 0, 16);
    Stmt st = prepare(db, "SELECT * FROM records ORDER BY rid");
    int rc = st ? SQLITE_ROW : SQLITE_ERROR;
    while (st && (rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      int n = sqlite3_column_count(st.get());
      for (int c = 0; c < n; ++c) {
        unsigned char head[5] = {static_cast<unsigned char>(sqlite3_column_type(st.get(), c))};
        const void* p = sqlite3_column_blob(st.get(), c);
        auto len = static_cast<std::uint32_t>(sqlite3_column_bytes(st.get(), c));
        std::memcpy(head + 1, &len, 4);
        crypto_generichash_update(&h, head, sizeof head);
        if (len) crypto_generichash_update(&h, static_cast<const unsigned char*>(p), len);
      }
    }
    st = Stmt();
    if (rc == SQLITE_DONE) {
      unsigned char out[16];
      crypto_generichash_final(&h, out, sizeof out);
      static const char hex[] = "0123456789abcdef";
      for (unsigned char b : out) stamp += hex[b >> 4], stamp += hex[b & 15];
    }
  }
  sqlite3_close_v2(db);
  return stamp;
}

bool copyDataFile(std::string_view from, std::string_view to) {
  std::string src = diskPath(from);
  std::string dst = diskPath(to);
  struct stat st {};
  if (::stat(dst.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    auto slash = src.find_last_of('/');
    dst += "/" + (slash == std::string::npos ? src : src.substr(slash + 1));
  }
  if (::stat(src.c_str(), &st) != 0 || st.st_size == 0) return COPY(from, to);
  sqlite3* db = nullptr;
  const bool writable = ::access(src.c_str(), W_OK) == 0 && ::access(folderOf(src).c_str(), W_OK) == 0;
  if (sqlite3_open_v2(src.c_str(), &db, writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    return COPY(from, to);
  }
  addCollations(db);
  sqlite3_busy_timeout(db, 10000);
  // Anything but a database is copied as it is.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_NOTADB) {
    sqlite3_close_v2(db);
    return COPY(from, to);
  }
  if (::access(folderOf(dst).c_str(), F_OK) != 0) {
    sqlite3_close_v2(db);
    setError(err::NoPath, to);
    return false;
  }
  // The copy lands as a save does: in the writers' turn, once nobody has
  // the target open, in the place of the file a link names.
  Replacement r;
  if (!r.begin(dst, kCopyWaitMs)) {
    sqlite3_close_v2(db);
    return false;
  }
  const std::string& tmp = r.builtName();
  Stmt into = prepare(db, "VACUUM INTO ?1");
  bool copied = into && sqlite3_bind_text(into.get(), 1, tmp.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
                sqlite3_step(into.get()) == SQLITE_DONE;
  Status e = copied ? Status() : Status::driver(std::to_string(sqlite3_extended_errcode(db)), sqlite3_errmsg(db));
  into = Stmt();
  sqlite3_close_v2(db);
  // The copy is written as a plain database; it is kept with a log as every record file is.
  if (!e) {
    sqlite3* out = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &out, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(out, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
      e = Status::driver(std::to_string(sqlite3_extended_errcode(out)), sqlite3_errmsg(out));
    sqlite3_close_v2(out);
  }
  if (e) {
    e.report(std::string(to));
    return false;  // r takes the temporary away
  }
  return r.commit(kCopyWaitMs);
}

// ---- replacing a whole file ----

Replacement::Replacement() = default;
Replacement::~Replacement() { discard(); }

void Replacement::discard() {
  if (built_) built_->remove();
  built_.reset();
  turn_.reset();
}

bool Replacement::begin(std::string_view name, long ms) {
  discard();
  name_ = std::string(name);
  // Through a link, the file it names is replaced and the link stays.
  target_ = win::followLink(diskPath(name_));
  turn_ = std::make_unique<ShareLock>();
  if (long e = turn_->takeTurn(target_ + "-lock", ms)) {
    turn_.reset();
    setError(e, name_);
    return false;
  }
  sweepLeftovers(target_);
  built_ = std::make_unique<Temporary>();
  if (!built_->make(target_)) {
    setFileError(errno, name_, target_);
    built_.reset();
    turn_.reset();
    return false;
  }
  clearError();
  return true;
}

const std::string& Replacement::builtName() const {
  static const std::string none;
  return built_ ? built_->path() : none;
}

bool Replacement::commit(long ms, std::optional<std::string_view> unchangedSince) {
  changed_ = false;
  if (!turn_ || !built_) {
    setError(err::NotOpen, name_);
    return false;
  }
  // Records still only in a log beside the built file would not move with it.
  Status e = logStillHolds(built_->path());
  // Nobody may have the file open while it is replaced: a holder's log
  // beside it would be read as the new file's. Holders close soon; wait.
  // Those that come meanwhile wait for the new file instead of holding this
  // one, and so does a connection of SQLite's own (the sqlite3 tool) that
  // our share locks do not see.
  turn_->announceReplacement();
  ShareLock sole;
  pid_t holder = 0;  // the other process last seen with the file open
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!e) {
    long r = sole.acquireSole(target_ + "-lock");
    if (!r && !heldBySqlite(target_, holder)) break;
    if (!r) {
      sole.release();
      r = err::NoAccess;
    }
    if (r != err::NoAccess) e = r;
    else if (std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The holder is named: one through the runtime's shares has a connection
    // to the file, and so a descriptor of it, too.
    else e = heldError(openInAnotherProcess(target_, holder));
  }
  // Read while nobody may write it: a change that landed since the writer
  // read the file is not erased by this one.
  if (!e && unchangedSince && (unchangedSince->empty() || contentStamp(name_) != *unchangedSince)) {
    changed_ = true;
    e = Status::driver("changed", "the file was changed by another program since it was read");
  }
  if (!e) e = placeFile(built_->path(), target_, true);
  sole.release();
  if (e) {
    e.report(name_);
    discard();
    return false;
  }
  built_->drop();
  built_.reset();
  turn_.reset();
  clearError();
  return true;
}

}  // namespace rt
