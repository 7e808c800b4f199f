// The ASCII and DOS drivers: a plain file read and written in file order.
//
// ASCII: one record per text line; a line is read up to LF with a CR before
// it dropped, cut at the record length and padded with blanks; a record is
// written clipped and ended with CRLF. DOS: each record is the record length
// of raw bytes. Bytes are never transcoded. A pointer is the record's byte
// offset plus one.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rt/error.h"
#include "platform/rt/file_impl.h"
#include "platform/win/newfile.h"

namespace rt {
namespace {

class TextFile : public FileImpl {
 public:
  explicit TextFile(File& f) : FileImpl(f), ascii_(f.driver() == Driver::ASCII) {}
  ~TextFile() override { close(); }

  Status open(const std::string& disk, bool mayCreate, const std::string&) override {
    close();
    if (::access(disk.c_str(), F_OK) != 0) {
      if (!mayCreate) return missingFileError(disk);
      if (Status e = create(disk, {})) return e;
    }
    // Only a regular file is a text file. A folder is refused as the system
    // refuses it; a FIFO, a pipe or a device is refused before it is opened,
    // since opening or reading one may wait for ever or never end.
    struct stat st {};
    if (::stat(disk.c_str(), &st) == 0)
      if (Status e = regularFile(st)) return e;
    // A file only read is opened read-only; one written must be writable,
    // and a read-only file (no write bit for anyone) is not, whoever runs.
    // O_NONBLOCK keeps the open from waiting should the name have become a
    // FIFO meanwhile; what was opened is looked at again.
    const bool writes = (mode & 0x0F) != access::ReadOnly;
    if (writes && win::readOnlyFile(disk)) return readOnly();
    fd_ = ::open(disk.c_str(), (writes ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) return errno == ENOENT ? err::NoFile : err::NoAccess;
    Status kind = ::fstat(fd_, &st) == 0 ? regularFile(st) : ioError();
    if (kind || ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0) {
      if (!kind) kind = ioError();
      close();
      return kind;
    }
    disk_ = disk;
    lastBytes_ = -1;
    lastCut_ = false;
    return 0;
  }

  // An empty file in place of whatever was there, made as every file of a
  // person's is replaced (a new file renamed over it, keeping its mode), so
  // a read-only file or anything but a regular file is refused, not emptied.
  Status create(const std::string& disk, const std::string&) override {
    struct stat st {};
    if (::stat(disk.c_str(), &st) == 0)
      if (Status e = regularFile(st)) return e;
    win::NewFile made;
    int e = made.begin(disk);
    if (!e) e = made.commit();
    if (e == EACCES && win::readOnlyFile(disk)) return readOnly();
    if (e == ENOENT || e == ENOTDIR) return err::NoPath;
    if (e == EACCES || e == EPERM || e == EISDIR || e == EROFS) return err::NoAccess;
    if (e) return Status::driver(std::to_string(e), win::fileErrorText(e));
    return 0;
  }

  Status close() override {
    flushOut();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buf_.clear();
    return 0;
  }

  Status step(Seq& s, int dir, const std::vector<int>* project) override {
    if (dir < 0 || !s.parts.empty()) return err::NoDriveSupport;
    if (Status e = flushOut()) return e;
    long long at = s.anchor == Seq::Fresh ? 0 : s.anchor == Seq::Record && !s.inclusive ? s.next : s.rid - 1;
    long long used = 0;
    if (Status e = readAt(at, used)) return e;
    s.anchor = Seq::Record;
    s.inclusive = false;
    s.rid = at + 1;
    s.next = at + used;
    current = s.rid;
    if (!project) {
      std::memcpy(file_.record(), rec_.data(), rec_.size());
    } else {
      for (int fi : *project) {
        const Field& f = file_.layout().fields[fi];
        std::memcpy(file_.record() + f.offset, rec_.data() + f.offset, f.size * f.dim);
      }
    }
    return 0;
  }

  Status getKey(int) override { return err::NoDriveSupport; }

  Status getPointer(long long rid) override {
    if (Status e = flushOut()) return e;
    long long used = 0;
    if (rid < 1) return err::NoRec;
    if (Status e = readAt(rid - 1, used)) return e.code() == err::BadRec ? Status(err::NoRec) : e;
    std::memcpy(file_.record(), rec_.data(), rec_.size());
    current = rid;
    return 0;
  }

  Status add() override {
    std::string_view img = file_.image();
    long long at = size() + static_cast<long long>(out_.size());
    if (ascii_) {
      out_.append(img.data(), clipLength(img));
      out_ += "\r\n";
    } else {
      out_.append(img);
    }
    current = at + 1;
    buf_.clear();
    if (depth == 0 || out_.size() > (1 << 16)) return flushOut();
    return 0;
  }

  Status put(long long rid) override {
    if (ascii_) return err::NoDriveSupport;
    if (Status e = flushOut()) return e;
    std::string_view img = file_.image();
    buf_.clear();
    return pwrite(fd_, img.data(), img.size(), rid - 1) == static_cast<ssize_t>(img.size()) ? Status() : ioError();
  }

  Status remove(long long) override { return err::NoDriveSupport; }

  long records(int) override {
    if (flushOut()) return -1;
    long long sz = size();
    long long len = static_cast<long long>(file_.layout().length);
    if (!ascii_) return static_cast<long>((sz + len - 1) / len);
    long n = 0;
    char c = '\n';
    char chunk[65536];
    for (long long at = 0; at < sz;) {
      ssize_t got = preadSome(chunk, sizeof chunk, at);
      if (got < 0) return -1;
      if (got == 0) break;
      for (ssize_t i = 0; i < got; ++i) n += chunk[i] == '\n';
      c = chunk[got - 1];
      at += got;
    }
    return n + (c != '\n');
  }

  Status empty() override {
    out_.clear();
    buf_.clear();
    if (win::readOnlyFile(disk_)) return readOnly();  // made read-only since it was opened
    return ftruncate(fd_, 0) == 0 ? Status() : ioError();
  }

  Status begin() override { return 0; }
  Status commit() override { return flushOut(); }
  Status rollback() override {
    out_.clear();
    return 0;
  }
  Status build() override { return 0; }
  bool duplicate(int, long long) override { return false; }
  long long maxValue(int, int) override { return 0; }
  long bytes() override {
    if (lastBytes_ >= 0) return static_cast<long>(lastBytes_);
    flushOut();
    return static_cast<long>(size());
  }
  bool lastLineCut() override { return lastCut_; }

 private:
  static Status ioError() { return Status::driver(std::to_string(errno), std::strerror(errno)); }
  static Status readOnly() { return Status::described(err::NoAccess, "Access Denied: the file is read-only"); }

  static Status regularFile(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return 0;
    if (S_ISDIR(st.st_mode)) return err::NoAccess;
    return Status::driver("type", "not a regular file");
  }

  long long size() const {
    struct stat st {};
    return fd_ >= 0 && fstat(fd_, &st) == 0 ? st.st_size : 0;
  }

  Status flushOut() {
    if (out_.empty() || fd_ < 0) return 0;
    std::string data = std::move(out_);
    out_.clear();
    if (win::readOnlyFile(disk_)) return readOnly();  // made read-only since it was opened
    long long at = size();
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t n = pwrite(fd_, data.data() + done, data.size() - done, at + static_cast<long long>(done));
      if (n <= 0) return ioError();
      done += static_cast<std::size_t>(n);
    }
    buf_.clear();
    return 0;
  }

  // One pread, tried again when a signal cut it short; -1 with errno set
  // when the read failed, which is never the end of the file.
  ssize_t preadSome(char* to, std::size_t want, long long at) {
    ssize_t got;
    do got = pread(fd_, to, want, at);
    while (got < 0 && errno == EINTR);
    return got;
  }

  // Makes bytes [at, at+want) available in `bytes` as far as the file has
  // them (empty at its end); a read that fails is an error.
  Status bytesAt(long long at, std::size_t want, std::string_view& bytes) {
    if (at < bufStart_ || at + static_cast<long long>(want) > bufStart_ + static_cast<long long>(buf_.size())) {
      buf_.resize(std::max<std::size_t>(want, 1 << 16));
      ssize_t got = preadSome(buf_.data(), buf_.size(), at);
      if (got < 0) {
        Status e = ioError();
        buf_.clear();
        bufStart_ = 0;
        return e;
      }
      buf_.resize(static_cast<std::size_t>(got));
      bufStart_ = at;
    }
    std::size_t off = static_cast<std::size_t>(at - bufStart_);
    bytes = std::string_view(buf_).substr(std::min(off, buf_.size()), want);
    return 0;
  }

  // Reads the record starting at `at` into rec_; `used` is its length in the file.
  Status readAt(long long at, long long& used) {
    std::size_t len = file_.layout().length;
    rec_.assign(len, ' ');
    if (!ascii_) {
      std::string_view v;
      if (Status e = bytesAt(at, len, v)) return e;
      if (v.empty()) return err::BadRec;
      std::memcpy(rec_.data(), v.data(), v.size());
      used = static_cast<long long>(v.size());
      lastBytes_ = used;
      return 0;
    }
    std::string line;
    long long pos = at;
    bool any = false, ended = false;
    while (!ended) {
      std::string_view v;
      if (Status e = bytesAt(pos, 1 << 12, v)) return e;
      if (v.empty()) break;
      any = true;
      auto lf = v.find('\n');
      std::size_t take = lf == std::string_view::npos ? v.size() : lf + 1;
      // Only the part within the record length is kept; the rest of the line is passed over.
      if (line.size() < len + 1) line.append(v.substr(0, std::min(take, len + 1 - line.size())));
      pos += static_cast<long long>(take);
      ended = lf != std::string_view::npos;
    }
    if (!any) return err::BadRec;
    used = pos - at;
    lastBytes_ = used;
    if (ended) {
      // Drop the LF and a CR before it, when they are within what was kept.
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (!line.empty() && line.back() == '\r' && used >= 2) line.pop_back();
    }
    // One character past the record length is kept for this: what is left
    // beyond the record, its line end taken off, was lost.
    lastCut_ = line.size() > len;
    std::memcpy(rec_.data(), line.data(), std::min(line.size(), len));
    return 0;
  }

  bool ascii_;
  std::string disk_;  // the file open
  int fd_ = -1;
  std::string out_;
  std::string buf_;
  long long bufStart_ = 0;
  std::string rec_;
  long long lastBytes_ = -1;
  bool lastCut_ = false;  // the last line read was longer than the record
};

}  // namespace

std::unique_ptr<FileImpl> makeTextFile(File& f) { return std::make_unique<TextFile>(f); }

}  // namespace rt
