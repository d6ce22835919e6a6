// Linux: the process whose /proc/PID/fd holds a link to "socket:[inode]", its
// name from /proc/PID/comm (or its executable's), and the socket's user.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "watch/connection_owner.h"

namespace orv {

namespace {

// The kernel keeps a process's name to 15 bytes (TASK_COMM_LEN less its end).
constexpr std::size_t COMM_MAX = 15;

// Threads that walk /proc together, the calling one among them, at most one a
// core. A walk is nothing but calls into the kernel's /proc (some 4 us a
// process to open and list its fd folder, 2 us an open file to read its link)
// which run side by side: the threads cut the wait for a finding's owner about
// as many times, for a sixth more CPU time in all (measured with 8). Findings
// are few, and each connection's owner is walked for once.
constexpr unsigned MAX_WALKERS = 8;

unsigned walkers() {
  return std::max(1u, std::min(MAX_WALKERS, std::thread::hardware_concurrency()));
}

// /proc, opened for one walk: the look-ups name paths within it, and it is
// listed once.
class Proc {
 public:
  Proc() : fd_(open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~Proc() {
    if (fd_ >= 0) close(fd_);
  }
  Proc(const Proc&) = delete;
  Proc& operator=(const Proc&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A whole number from a /proc entry's name; -1 for anything else ("self", ".").
int64_t number_of(const char* name) {
  if (*name < '0' || *name > '9') return -1;
  char* end;
  const long long v = std::strtoll(name, &end, 10);
  return *end == '\0' ? v : -1;
}

// Calls `each` with every entry of the open folder `dir_fd` whose name is a
// number, until it returns true. getdents64 on the descriptor itself, as
// fdopendir would add two calls into the kernel (fstat, fcntl) a folder.
template <typename Each>
void for_each_number(int dir_fd, Each&& each) {
  alignas(dirent64) char buf[32 * 1024];
  ssize_t n;
  while ((n = getdents64(dir_fd, buf, sizeof buf)) > 0) {
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buf + at);
      at += e->d_reclen;
      const int64_t v = number_of(e->d_name);
      if (v >= 0 && each(v, e->d_name)) return;
    }
  }
}

// Whether the link `name` within `dir_fd` is `want` ("socket:[inode]").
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

// Which processes a look-up looks into, by their user as /proc shows it: the
// socket's user (who made it), everyone else, or all.
enum class Users { of_socket, others, any };

// A socket is held by the process that made it, whose user is the socket's,
// unless it was handed on, or its process changed user or made itself
// undumpable (/proc then shows it as root's) since.
bool among(int dir_fd, uint32_t uid, Users users) {
  struct stat st {};
  if (users == Users::any) return true;
  return fstat(dir_fd, &st) == 0 && (st.st_uid == uid) == (users == Users::of_socket);
}

// The file descriptor by which `pid` holds `want`, or -1 (also for a process
// not among `users`). Another user's processes cannot be looked into without
// privileges: those are passed over.
int64_t fd_holding(const Proc& proc, int64_t pid, std::string_view want, uint32_t uid,
                   Users users) {
  char path[64];
  std::snprintf(path, sizeof path, "%lld/fd", static_cast<long long>(pid));
  const int dir_fd = openat(proc.fd(), path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return -1;
  int64_t found = -1;
  if (among(dir_fd, uid, users)) {
    for_each_number(dir_fd, [&](int64_t fd, const char* name) {
      if (link_is(dir_fd, name, want)) found = fd;
      return found >= 0;
    });
  }
  close(dir_fd);
  return found;
}

// One walk over `pids` by walkers() threads, each taking the next process not
// yet looked into, all stopping once one finds `want`.
class Walk {
 public:
  Walk(const Proc& proc, const std::vector<int64_t>& pids, std::string_view want, uint32_t uid,
       Users users)
      : proc_(proc), pids_(pids), want_(want), uid_(uid), users_(users) {}

  bool run(OwnerHint& hint) {
    std::vector<std::thread> helpers;
    const std::size_t n = std::min<std::size_t>(walkers(), pids_.size());
    for (std::size_t i = 1; i < n; ++i) {
      try {
        helpers.emplace_back([this] { walk(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those started do the walk
      }
    }
    walk();
    for (std::thread& t : helpers) t.join();
    if (found_.pid >= 0) hint = found_;
    return found_.pid >= 0;
  }

 private:
  void walk() {
    for (std::size_t i; !done_.load(std::memory_order_relaxed) &&
                        (i = next_.fetch_add(1, std::memory_order_relaxed)) < pids_.size();) {
      const int64_t fd = fd_holding(proc_, pids_[i], want_, uid_, users_);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> lock(found_mutex_);
      found_ = OwnerHint{pids_[i], fd};
      done_ = true;
    }
  }

  const Proc& proc_;
  const std::vector<int64_t>& pids_;
  const std::string_view want_;
  const uint32_t uid_;
  const Users users_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> done_{false};
  std::mutex found_mutex_;
  OwnerHint found_;
};

// Looks for the process holding `want`: first those in `likely`, then every
// process of the socket's user, then everyone else's. Fills `hint` when found.
bool find_holder(const Proc& proc, std::string_view want, uint32_t uid,
                 const std::vector<int64_t>& likely, OwnerHint& hint) {
  for (int64_t pid : likely) {
    const int64_t fd = fd_holding(proc, pid, want, uid, Users::any);
    if (fd >= 0) {
      hint = OwnerHint{pid, fd};
      return true;
    }
  }
  std::vector<int64_t> pids;
  for_each_number(proc.fd(), [&](int64_t pid, const char*) {
    if (std::find(likely.begin(), likely.end(), pid) == likely.end()) pids.push_back(pid);
    return false;
  });
  return Walk(proc, pids, want, uid, Users::of_socket).run(hint) ||
         Walk(proc, pids, want, uid, Users::others).run(hint);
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

std::string look_up_owner(const SocketHolder& holder, OwnerHint& hint,
                          const std::vector<int64_t>& likely) {
  if (holder.inode == 0) return "";
  const std::string want = "socket:[" + std::to_string(holder.inode) + "]";
  const bool found = (hint.pid >= 0 && holds_at(hint.pid, hint.fd, want)) ||
                     find_holder(Proc(), want, holder.uid, likely, hint);
  const std::string other_user = holder.uid != getuid() ? user_name(holder.uid) : "";
  return owner_text(found ? program_name(hint.pid) : "", other_user);
}

}  // namespace orv
