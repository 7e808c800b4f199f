#pragma once
// A folder on a small disk of its own (a tmpfs mounted on it), for what a
// full disk does. Mounting needs root: where it cannot be mounted,
// mounted() is false and the test says it skips. The disk goes with the
// object.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class SmallDisk {
 public:
  SmallDisk(std::string folder, const std::string& size) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& folder() const { return folder_; }

  // Fills the disk with a file of its own but for `room` bytes (rounded to
  // the disk's blocks); fill() again sets the room anew.
  void fill(long room) {
    const std::string filler = folder_ + "/.filler";
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return;
    if (::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return;
    }
    std::string block(4096, 'x');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
    if (room > 0 && ::ftruncate(fd, size > room ? size - room : 0) != 0) size = 0;
    ::close(fd);
  }
  // Takes the filler away.
  void empty() { std::filesystem::remove(folder_ + "/.filler"); }

 private:
  std::string folder_;
  bool mounted_ = false;
};
