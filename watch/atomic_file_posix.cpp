#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "watch/atomic_file.h"

namespace orv {
namespace {

bool fail(std::string* error, const std::string& what, const std::string& path, int err) {
  if (error) *error = what + " " + path + ": " + std::strerror(err);
  return false;
}

// How often the temp file may be renamed away under us (by another copy) before
// the save gives up; each round means another copy completed a save meanwhile.
constexpr int REOPEN_TRIES = 16;

class PosixLockedFile final : public LockedFile {
 public:
  PosixLockedFile(int fd, int lock_fd, std::string path)
      : fd_(fd), lock_fd_(lock_fd), path_(std::move(path)) {}
  ~PosixLockedFile() override {
    if (fd_ >= 0) ::close(fd_);
    ::close(lock_fd_);  // releases the lock
  }

  bool write(const std::string& bytes, std::string* error) override {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      ssize_t n = ::write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return give_back(error, n < 0 ? errno : EIO);
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool close(std::string* error) override {
    int fd = fd_;
    fd_ = -1;
    // The lock lives on in lock_fd_, a duplicate of the same open file.
    if (::close(fd) != 0) return fail(error, "close", path_, errno);
    return true;
  }

 private:
  // Empties the file after a failed write: on a full disk the part written would
  // otherwise keep the last free space from the log line that reports the
  // failure, and from every other line while the disk stays full.
  bool give_back(std::string* error, int err) {
    while (::ftruncate(fd_, 0) != 0 && errno == EINTR) {
    }
    return fail(error, "write", path_, err);
  }

  int fd_;
  int lock_fd_;
  std::string path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  bool read_whole(const std::string& path, std::string* out, std::string* error) override {
    // O_NONBLOCK so a FIFO planted at the path cannot hang the program.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(error, "open", path, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      int err = errno;
      ::close(fd);
      return fail(error, "stat", path, err);
    }
    if (!S_ISREG(st.st_mode)) {
      ::close(fd);
      return fail(error, "read", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    out->clear();
    // One byte more than the file holds: the read that finds the end needs room,
    // else the buffer would grow (copying the whole file) just to learn it.
    out->resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
      if (got == out->size()) out->resize(got + 4096 + got / 2);  // the file grew
      ssize_t n = ::read(fd, &(*out)[got], out->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int err = errno;
        ::close(fd);
        return fail(error, "read", path, err);
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    out->resize(got);
    ::close(fd);
    return true;
  }

  std::unique_ptr<LockedFile> open_locked(const std::string& path, std::string* error) override {
    for (int attempt = 0; attempt < REOPEN_TRIES; ++attempt) {
      // No O_TRUNC: another copy may be writing this very file; it is emptied only
      // once the lock is ours. O_NOFOLLOW: never write through a planted link.
      // O_NONBLOCK: a planted FIFO fails the checks below instead of hanging.
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
      if (fd < 0) {
        fail(error, "open", path, errno);
        return nullptr;
      }
      int err = 0;
      const char* what = "lock";
      int lock_fd = -1;
      struct stat opened, named;
      while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
          err = errno;
          break;
        }
      }
      if (!err && ::fstat(fd, &opened) != 0) err = errno, what = "stat";
      if (!err && !S_ISREG(opened.st_mode)) err = EINVAL, what = "open";
      if (!err) {
        // Another copy that held the lock before us may have renamed this file
        // into place; writing it now would tear the live file.
        if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino) {
          ::close(fd);
          continue;
        }
      }
      if (!err && ::ftruncate(fd, 0) != 0) err = errno, what = "truncate";
      if (!err && (lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) < 0) err = errno, what = "dup";
      if (err) {
        ::close(fd);
        fail(error, what, path, err);
        return nullptr;
      }
      return std::make_unique<PosixLockedFile>(fd, lock_fd, path);
    }
    fail(error, "open", path, EAGAIN);
    return nullptr;
  }

  bool rename_over(const std::string& from, const std::string& to, std::string* error) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return fail(error, "rename", from, errno);
    return true;
  }
};

}  // namespace

FileSystem& real_file_system() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace orv
