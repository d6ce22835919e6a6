// Linux: the process whose /proc/PID/fd holds a link to "socket:[inode]", its
// name from /proc/PID/comm (or its executable's), and the socket's user.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "watch/connection_owner.h"

namespace orv {

namespace {

// The kernel keeps a process's name to 15 bytes (TASK_COMM_LEN less its end).
constexpr std::size_t COMM_MAX = 15;

// Whether /proc/PID/fd/FD is a link to `want` ("socket:[inode]").
bool link_is(int dir_fd, const char* name, std::string_view want) {
  char target[64];
  const ssize_t n = readlinkat(dir_fd, name, target, sizeof target);
  return n == static_cast<ssize_t>(want.size()) && std::memcmp(target, want.data(), n) == 0;
}

bool holds_at(int64_t pid, int64_t fd, std::string_view want) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%lld/fd/%lld", static_cast<long long>(pid),
                static_cast<long long>(fd));
  return link_is(AT_FDCWD, path, want);
}

// A whole number from a /proc entry's name; -1 for anything else ("self", ".").
int64_t number_of(const char* name) {
  if (*name < '0' || *name > '9') return -1;
  char* end;
  const long long v = std::strtoll(name, &end, 10);
  return *end == '\0' ? v : -1;
}

// The file descriptor by which `pid` holds `want`, or -1. Another user's
// processes cannot be looked into without privileges: those are passed over.
//
// Note: getdents64 on the descriptor itself rather than fdopendir, which adds
// two system calls per process (fstat, fcntl): a walk is its calls into /proc,
// some 8 us a process to open and list and 2 us an open file to read its link.
int64_t fd_holding(int64_t pid, std::string_view want) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%lld/fd", static_cast<long long>(pid));
  const int dir_fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return -1;
  alignas(dirent64) char buf[16 * 1024];
  int64_t found = -1;
  ssize_t n;
  while (found < 0 && (n = getdents64(dir_fd, buf, sizeof buf)) > 0) {
    for (ssize_t at = 0; at < n && found < 0;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      at += e->d_reclen;
      const int64_t fd = number_of(e->d_name);
      if (fd >= 0 && link_is(dir_fd, e->d_name, want)) found = fd;
    }
  }
  close(dir_fd);
  return found;
}

// Walks every process for the one holding `want`; fills `hint` when found.
bool find_holder(std::string_view want, OwnerHint& hint) {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (const dirent* e = readdir(proc)) {
    const int64_t pid = number_of(e->d_name);
    if (pid < 0) continue;
    const int64_t fd = fd_holding(pid, want);
    if (fd >= 0) {
      hint = OwnerHint{pid, fd};
      found = true;
      break;
    }
  }
  closedir(proc);
  return found;
}

std::string read_small_file(const char* path) {
  std::string out;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) < 0 && errno == EINTR) {
  }
  if (n > 0) out.assign(buf, static_cast<std::size_t>(n));
  close(fd);
  return out;
}

// The basename of the process's executable, without the " (deleted)" the
// kernel adds once the file was replaced (as a package update does); empty
// where the link cannot be read (another user's process, a kernel thread).
std::string exe_name(int64_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%lld/exe", static_cast<long long>(pid));
  char target[4096];
  const ssize_t n = readlink(path, target, sizeof target);
  if (n <= 0) return "";
  std::string exe(target, static_cast<std::size_t>(n));
  const std::string_view deleted = " (deleted)";
  if (exe.size() > deleted.size() &&
      exe.compare(exe.size() - deleted.size(), deleted.size(), deleted.data(), deleted.size()) == 0)
    exe.resize(exe.size() - deleted.size());
  return exe.substr(exe.find_last_of('/') + 1);
}

// The process's name as ps shows it (comm), or its executable's full basename
// where comm is that name cut to the kernel's 15 bytes.
std::string program_name(int64_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%lld/comm", static_cast<long long>(pid));
  std::string comm = read_small_file(path);
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  if (!comm.empty() && comm.size() < COMM_MAX) return comm;
  std::string exe = exe_name(pid);
  if (comm.empty() || exe.compare(0, comm.size(), comm) == 0) return exe.empty() ? comm : exe;
  return comm;
}

// The user's login name, or the number where the user has none.
std::string user_name(uint32_t uid) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 1024);
  passwd pw;
  passwd* result = nullptr;
  int rc;
  while ((rc = getpwuid_r(uid, &pw, buf.data(), buf.size(), &result)) == ERANGE)
    buf.resize(buf.size() * 2);
  if (rc == 0 && result && result->pw_name && *result->pw_name) return result->pw_name;
  return std::to_string(uid);
}

}  // namespace

std::string look_up_owner(const SocketHolder& holder, OwnerHint& hint) {
  if (holder.inode == 0) return "";
  const std::string want = "socket:[" + std::to_string(holder.inode) + "]";
  const bool found =
      (hint.pid >= 0 && holds_at(hint.pid, hint.fd, want)) || find_holder(want, hint);
  const std::string other_user = holder.uid != getuid() ? user_name(holder.uid) : "";
  return owner_text(found ? program_name(hint.pid) : "", other_user);
}

}  // namespace orv
