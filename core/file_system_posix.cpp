#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/file_system.h"

namespace orv {

const char* const LINE_END = "\n";

std::string join_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

namespace {

bool fail(std::string* error, const std::string& what, const std::string& path, const char* why) {
  if (error) *error = what + " " + path + ": " + why;
  return false;
}

bool fail(std::string* error, const std::string& what, const std::string& path, int err) {
  return fail(error, what, path, std::strerror(err));
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// How often the temp file may be renamed away under us (by another copy), or
// something planted at its path removed, before the save gives up; each round
// means another copy completed a save meanwhile. The log's rollover is tried as
// often before a line goes into the file at hand as it is.
constexpr int REOPEN_TRIES = 16;

// Removes what was planted at `path` where the temp file goes and is no file of
// ours: a symbolic link (never the file it points to), a FIFO, a device, or an
// empty folder. A folder holding files is someone's data and stays.
// Note: the removal goes by name, so another copy that replaced the planted
// thing with its own temp file in the same instant loses that file; its save
// then fails at its check before the rename (PosixLockedFile::close) and is
// tried again, so the database is never torn.
bool remove_planted(const std::string& path, const struct stat& st, std::string* error) {
  if (S_ISDIR(st.st_mode)) {
    if (::rmdir(path.c_str()) != 0) return fail(error, "remove folder", path, errno);
  } else if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return fail(error, "remove", path, errno);
  }
  return true;
}

// Opens `path` as the program's files are opened: never through a final
// symbolic link (O_NOFOLLOW: one planted there fails with ELOOP), never waiting
// (O_NONBLOCK: a FIFO without a reader fails at once; one with a reader opens,
// and `opened` shows it), and never as a controlling terminal. Fills `opened`
// from the open file, so the caller judges what it got, not what a name
// pointed at a moment before. -1 with errno set on failure.
int open_unfollowed(const std::string& path, int flags, struct stat* opened) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return -1;
  if (::fstat(fd, opened) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

bool must_roll(const struct stat& log, std::size_t line) {
  return line > 0 && log.st_size > 0 &&
         static_cast<std::uint64_t>(log.st_size) + line > LOG_ROLL_BYTES;
}

// Rolls the log open at `fd` over to path + LOG_OLDER_SUFFIX, or finds that
// another copy just did. True when `path` must be opened again: it names
// another file now. False to append to the file at hand as it is.
//
// Every copy renames the log only while holding the lock on the file it
// renames, and only once it has seen under that lock that `path` still names
// that file: so of two copies that both found the log full, one renames it and
// the other opens the new one, instead of renaming that over the older file.
// Note: the lock is only tried, never waited for. The log is readable by
// everyone, and a lock held by another user's process would otherwise stop the
// program for as long as they like; while the lock is taken the line goes
// into the full file as it is, and a later line rolls it over.
bool roll_over(int fd, const std::string& path) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct stat opened, named;
  if (::fstat(fd, &opened) != 0) return false;
  if (::lstat(path.c_str(), &named) != 0 || !same_file(opened, named)) return true;
  return ::rename(path.c_str(), (path + LOG_OLDER_SUFFIX).c_str()) == 0;
}

// Writes all of `bytes` to `fd`: in one write where the system takes it whole,
// as a regular file does unless the disk fills. 0, or the errno of the failure.
int write_all(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

class PosixLockedFile final : public LockedFile {
 public:
  PosixLockedFile(int fd, int lock_fd, std::string path)
      : fd_(fd), lock_fd_(lock_fd), path_(std::move(path)) {}
  ~PosixLockedFile() override {
    if (fd_ >= 0) ::close(fd_);
    ::close(lock_fd_);  // releases the lock
  }

  bool write(const std::string& bytes, std::string* error) override {
    if (const int err = write_all(fd_, bytes)) return give_back(error, err);
    return true;
  }

  bool close(std::string* error) override {
    int fd = fd_;
    fd_ = -1;
    // The lock lives on in lock_fd_, a duplicate of the same open file.
    if (::close(fd) != 0) return fail(error, "close", path_, errno);
    // The rename that follows goes by name: it must still name this file.
    struct stat opened, named;
    if (::fstat(lock_fd_, &opened) != 0) return fail(error, "stat", path_, errno);
    if (::lstat(path_.c_str(), &named) != 0 || !same_file(opened, named))
      return fail(error, "close", path_, "no longer the file at its path");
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
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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

  bool make_directories(const std::string& dir) override {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return std::filesystem::is_directory(dir, ec);
  }

  bool append(const std::string& path, const std::string& bytes) override {
    for (int attempt = 0;; ++attempt) {
      struct stat opened;
      int fd = open_unfollowed(path, O_WRONLY | O_APPEND | O_CREAT, &opened);
      if (fd < 0) return false;
      // A hard link would carry the lines into another name's file too.
      if (!S_ISREG(opened.st_mode) || opened.st_nlink != 1) {
        ::close(fd);
        return false;
      }
      if (attempt < REOPEN_TRIES && must_roll(opened, bytes.size()) && roll_over(fd, path)) {
        ::close(fd);
        continue;
      }
      bool ok = write_all(fd, bytes) == 0;
      if (::close(fd) != 0) ok = false;
      return ok;
    }
  }

  std::unique_ptr<LockedFile> open_locked(const std::string& path, std::string* error) override {
    for (int attempt = 0; attempt < REOPEN_TRIES; ++attempt) {
      // No O_TRUNC: another copy may be writing this very file; it is emptied only
      // once the lock is ours. A planted link or FIFO is refused and removed.
      struct stat planted;
      int fd = open_unfollowed(path, O_WRONLY | O_CREAT, &planted);
      if (fd < 0) {
        const int err = errno;
        if (::lstat(path.c_str(), &planted) == 0 && !S_ISREG(planted.st_mode)) {
          if (!remove_planted(path, planted, error)) return nullptr;
          continue;
        }
        fail(error, "open", path, err);
        return nullptr;
      }
      if (!S_ISREG(planted.st_mode)) {  // a FIFO with a reader
        ::close(fd);
        if (!remove_planted(path, planted, error)) return nullptr;
        continue;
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
      if (!err) {
        // Another copy that held the lock before us may have renamed this file
        // into place; writing it now would tear the live file.
        if (::lstat(path.c_str(), &named) != 0 || !same_file(opened, named)) {
          ::close(fd);
          continue;
        }
        // A hard link planted at the path: writing would change the linked file
        // too. Its name at the path goes (the lock is ours, so no other copy
        // writes it), and a file of our own takes its place.
        if (opened.st_nlink > 1) {
          if (::unlink(path.c_str()) == 0) {
            ::close(fd);
            continue;
          }
          err = errno, what = "remove";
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
