// COMMIT of a transaction over several record files, all or nothing even when
// the process is killed at any moment of it.
//
// Each file's changes are made in its own SQLite transaction, which commits
// alone; what ties them together is a journal of the whole transaction
// written before any of them commits:
//
// 1. Every file records, while the transaction runs, the record images it
//    writes and the row ids it deletes (sealed images for an encrypted file),
//    and at COMMIT notes the transaction's id in its own metadata, inside its
//    transaction.
// 2. Beside every file a marker "<file>-txn" names the journal and the id.
// 3. The journal "<first file>-<id>.mtx", holding every file's changes, is
//    renamed into place: from this moment the transaction counts as
//    committed.
// 4. Each file commits; then the markers and the journal are removed.
//
// The marker names the journal relative to the marker's own folder, and the
// journal names each file relative to its own folder, so that a data folder
// moved or renamed after a kill still finds its journal and its files.
//
// A file whose marker is still there when it is opened or written to was in
// a transaction cut short. Under the marker's lock it checks its metadata:
// when the id is there its part was committed; otherwise, when the journal
// exists, it replays its part from the journal and notes the id in one
// transaction; when there is no journal the transaction never counted and
// its changes were never committed. Then it removes its marker, and the
// journal once no marker names it. A marker is outside input like any file:
// what it names is removed only when it is this transaction's journal (its
// header and id, and the name "<first file>-<id>.mtx" beside its first file).
//
// The price is paid by transactions over two files or more only: their
// changes are written once more into the journal.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/rt/error.h"
#include "platform/rt/file_impl.h"
#include "platform/win/newfile.h"

namespace rt {

namespace {

// A marker or journal is the layer's own file: built as a private
// temporary (0600, a name nobody foresees, made where nothing stands) and
// renamed onto its name, which replaces whatever stands there (a link too)
// rather than writing through it.
bool writeAtomically(const std::string& path, const std::string& bytes) {
  auto slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  win::ScratchFile tmp;
  if (tmp.make(folder, name) != 0) return false;
  if (win::writeFully(tmp.fd(), bytes) != 0 || ::fsync(tmp.fd()) != 0) return false;
  return std::rename(tmp.path().c_str(), path.c_str()) == 0;
}

// Reads a file beside a record file, as sideFileRefused allows: opened
// without following a link and without waiting (a FIFO does not hold the
// open), and checked on the descriptor read. False when it is not there;
// `refused` says why it may not be used when it is there but is not ours.
bool readSide(const std::string& path, const std::string& disk, std::string& out, std::string& refused) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) refused = sideFileRefused(path, disk);
    if (errno != ENOENT && refused.empty()) refused = "it cannot be read (" + std::string(std::strerror(errno)) + ")";
    return errno != ENOENT;
  }
  struct stat st {}, file {};
  bool ownerOk = ::fstat(fd, &st) == 0 && (st.st_uid == ::geteuid() ||
                                           (::stat(disk.c_str(), &file) == 0 && st.st_uid == file.st_uid));
  if (!S_ISREG(st.st_mode)) refused = "it is not a regular file";
  else if (st.st_nlink != 1) refused = "it has another link";
  else if (!ownerOk) refused = "it belongs to another user";
  std::string data;
  char buf[65536];
  ssize_t n = 0;
  while (refused.empty() && (n = ::read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
  if (refused.empty() && n < 0) refused = "it cannot be read (" + std::string(std::strerror(errno)) + ")";
  ::close(fd);
  out = std::move(data);
  return true;
}

std::string readAll(const std::string& path, const std::string& disk, bool& found) {
  std::string data, refused;
  found = readSide(path, disk, data, refused) && refused.empty();
  return data;
}

std::string newId() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(rng()));
  return buf;
}

constexpr const char* kJournalHead = "lingmark transaction\n";

// A journal may be damaged like any file: a count that does not read is none.
bool sizeLine(std::istream& in, std::size_t& n) {
  std::string line;
  if (!std::getline(in, line)) return false;
  auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), n);
  return ec == std::errc() && end == line.data() + line.size();
}

}  // namespace

std::string txnMarkerPath(const std::string& disk) { return disk + "-txn"; }

namespace {

namespace fs = std::filesystem;

// `to` named from `from`'s folder, and a name read back against a folder (an
// absolute name, as older markers and journals hold, stays as it is).
std::string relativeTo(const std::string& from, const std::string& to) {
  std::string rel = fs::path(to).lexically_relative(fs::path(from).parent_path()).string();
  return rel.empty() ? to : rel;
}
std::string resolveFrom(const std::string& from, const std::string& name) {
  return (fs::path(from).parent_path() / name).lexically_normal().string();
}

// A journal's contents: its id and each file's part, the files resolved
// against the journal's folder. False when it is not a journal.
struct Journal {
  std::string id;
  std::vector<std::pair<std::string, std::string>> parts;  // file, changes
};
bool readJournal(const std::string& path, const std::string& disk, Journal& out) {
  bool found;
  std::string j = readAll(path, disk, found);
  if (!found) return false;
  std::istringstream in(j);
  std::string head;
  std::getline(in, head);
  if (head + "\n" != kJournalHead || !std::getline(in, out.id)) return false;
  std::size_t n = 0;
  if (!sizeLine(in, n)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    std::string file;
    std::size_t len = 0;
    if (!std::getline(in, file) || !sizeLine(in, len) || len > j.size()) return false;
    std::string ops(len, '\0');
    if (!in.read(ops.data(), static_cast<std::streamsize>(len))) return false;
    out.parts.emplace_back(resolveFrom(path, file), std::move(ops));
  }
  return true;
}

// The journal of transaction `id`: its own header and id, and lying under the
// name it was given, beside its first file.
bool isJournalOf(const std::string& path, const std::string& id, const Journal& j) {
  return !id.empty() && j.id == id && !j.parts.empty() && path == j.parts.front().first + "-" + id + ".mtx";
}

}  // namespace

std::string sideFileRefused(const std::string& side, const std::string& disk) {
  struct stat st {};
  if (::lstat(side.c_str(), &st) != 0) return {};
  return sideFileRefused(st, disk);
}

std::string sideFileRefused(const struct stat& st, const std::string& disk) {
  struct stat file {};
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_nlink != 1) return "it has another link";
  if (st.st_uid != ::geteuid() && !(::stat(disk.c_str(), &file) == 0 && st.st_uid == file.st_uid))
    return "it belongs to another user";
  return {};
}

TxnMarker readTxnMarker(const std::string& disk) {
  TxnMarker m;
  std::string marker = txnMarkerPath(disk), text, refused;
  const std::string shown = fs::path(marker).filename().string();
  if (!readSide(marker, disk, text, refused)) return m;
  if (!refused.empty()) {
    m.refused = "the transaction marker " + shown + " beside it is not this program's: " + refused;
    return m;
  }
  auto nl = text.find('\n');
  if (nl == std::string::npos) return m;
  const std::string named = text.substr(0, nl);
  m.journal = resolveFrom(marker, named);
  m.id = text.substr(nl + 1);
  if (!m.id.empty() && m.id.back() == '\n') m.id.pop_back();
  // A journal lies beside the transaction's first file under the name this
  // layer gives it, named relative to the marker: in the marker's own
  // folder, or (a transaction over files in several folders) under its own
  // form of name in another. An absolute name is none this layer writes now.
  const std::string form = "-" + m.id + ".mtx";
  const bool formed = named.size() > form.size() && named.compare(named.size() - form.size(), form.size(), form) == 0;
  if (named.empty() || named.front() == '/' || (named.find('/') != std::string::npos && !formed))
    m.refused = "the transaction marker " + shown + " beside it names a journal in another folder";
  else if (std::string why = sideFileRefused(m.journal, disk); !why.empty())
    m.refused = "the journal " + fs::path(m.journal).filename().string() + " its transaction marker names is not this program's: " + why;
  return m;
}

std::optional<std::string> journalPart(const std::string& journal, const std::string& id, const std::string& disk) {
  Journal j;
  if (!readJournal(journal, disk, j) || j.id != id) return std::nullopt;
  for (auto& [file, ops] : j.parts)
    if (file == disk) return std::move(ops);
  return std::string();
}

void finishTxnMarker(const std::string& disk, const TxnMarker& m) {
  std::remove(txnMarkerPath(disk).c_str());
  Journal j;
  if (!readJournal(m.journal, disk, j) || !isJournalOf(m.journal, m.id, j)) return;
  // The journal goes once no file still has a marker naming it.
  for (const auto& part : j.parts)
    if (readTxnMarker(part.first).id == m.id) return;
  std::remove(m.journal.c_str());
}

Status commitTogether(const std::vector<FileImpl*>& files) {
  std::vector<FileImpl*> joined;
  for (FileImpl* f : files)
    if (!f->journalPath().empty()) joined.push_back(f);
  if (joined.size() < 2) {
    Status first;
    for (FileImpl* f : files)
      if (Status e = f->commit(); e && !first) first = e;
    return first;
  }
  std::string id = newId();
  std::vector<std::unique_ptr<TxnLock>> locks;
  std::string journal = joined.front()->journalPath() + "-" + id + ".mtx";
  std::string body = std::string(kJournalHead) + id + "\n" + std::to_string(joined.size()) + "\n";
  Status e;
  for (FileImpl* f : joined) {
    locks.push_back(std::make_unique<TxnLock>(f->journalPath() + "-lock"));
    if (!e) e = locks.back()->status();
    if (!e) e = f->noteCommit(id);
    std::string ops = f->takeRedo();
    body += relativeTo(journal, f->journalPath()) + "\n" + std::to_string(ops.size()) + "\n" + ops;
  }
  for (FileImpl* f : joined) {
    std::string marker = txnMarkerPath(f->journalPath());
    if (!e && !writeAtomically(marker, relativeTo(marker, journal) + "\n" + id + "\n")) e = err::NoAccess;
  }
  if (!e && !writeAtomically(journal, body)) e = err::NoAccess;
  if (e) {
    for (FileImpl* f : files) f->rollback();
    for (FileImpl* f : joined) std::remove(txnMarkerPath(f->journalPath()).c_str());
    return e;
  }
  // Committed: each file now commits its part, or takes it from the journal.
  // A file that could take its part neither way keeps its marker and the
  // journal, so that its next OPEN finishes it.
  Status first, unfinished;
  for (FileImpl* f : files) {
    Status r = f->commit();
    if (r && !f->journalPath().empty()) {
      f->rollback();
      // recover() takes the file's transaction lock itself: a second holder
      // in this process would wait for this one for ever.
      auto at = std::find(joined.begin(), joined.end(), f);
      locks[static_cast<std::size_t>(at - joined.begin())].reset();
      r = f->recover();
      if (r) unfinished = r;
    }
    if (r && !first) first = r;
  }
  if (unfinished) return first;
  for (FileImpl* f : joined) std::remove(txnMarkerPath(f->journalPath()).c_str());
  std::remove(journal.c_str());
  return first;
}

}  // namespace rt
