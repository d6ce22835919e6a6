// The owner of a finding on Linux, against real connections to a public-looking
// address (2001:db8::1, put on the loopback of the test's own network namespace
// by tests/support/isolated.sh) held by this program or by processes forked
// here, some of them running as another user.
#include "watch/connection_owner.h"

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/fake_clock.h"
#include "tests/support/loopback_sockets.h"
#include "tests/support/temp_dir.h"
#include "watch/scan.h"

namespace {

using orv::testing::Socket;

constexpr const char* PUBLIC_ADDRESS = "2001:db8::1";
// A local port the scan passes over (an allowed server port), so that of a
// pair only the client's end, whose remote is the listener, is watched.
constexpr int UNWATCHED_PORT = 5000;
// A user of no account, for a process that may not look into other users'.
constexpr uid_t THIRD_UID = 54321;

// The test program's own name, as its owner text must show it.
const std::string PROGRAM = program_invocation_short_name;

uid_t nobody_uid() {
  const passwd* pw = getpwnam("nobody");
  return pw ? pw->pw_uid : 65534;
}

// Becomes user `uid` for good, with no groups of the user before.
bool become(uid_t uid) {
  return setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0;
}

// Whether a process started here can become `uid`: root can, a user (or the
// root of a user namespace, where other users are not mapped) cannot.
bool can_become(uid_t uid) {
  const pid_t pid = fork();
  if (pid == 0) _exit(become(uid) ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A client socket from [PUBLIC_ADDRESS]:`local_port` (0: any) connected to
// `port`; an empty Socket on failure. Plain calls only: forked children use it.
Socket connect_to(int port, int local_port = UNWATCHED_PORT) {
  Socket s(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (s.get() < 0) return Socket();
  const int on = 1;
  setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in6 at{};
  at.sin6_family = AF_INET6;
  inet_pton(AF_INET6, PUBLIC_ADDRESS, &at.sin6_addr);
  at.sin6_port = htons(static_cast<uint16_t>(local_port));
  if (bind(s.get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return Socket();
  at.sin6_port = htons(static_cast<uint16_t>(port));
  if (connect(s.get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return Socket();
  return s;
}

// A process forked from this one that runs `start` and, when it returns true,
// stays until the end of the scope, holding what it opened. Children inherit
// this process's open sockets.
class Child {
 public:
  explicit Child(const std::function<bool()>& start) {
    int ready_pipe[2], stop_pipe[2];
    if (pipe(ready_pipe) != 0 || pipe(stop_pipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready_pipe[0]);
      close(stop_pipe[1]);
      if (!start()) _exit(1);
      if (write(ready_pipe[1], "r", 1) != 1) _exit(1);
      char c;
      while (read(stop_pipe[0], &c, 1) < 0 && errno == EINTR) {
      }
      _exit(0);
    }
    close(ready_pipe[1]);
    close(stop_pipe[0]);
    stop_ = stop_pipe[1];
    char c;
    ready_ = pid_ > 0 && read(ready_pipe[0], &c, 1) == 1;
    close(ready_pipe[0]);
  }
  ~Child() {
    if (stop_ >= 0) close(stop_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
  bool ready_ = false;
};

// Runs `look` in a forked process of user `uid` and returns what it wrote.
std::string as_user(uid_t uid, const std::function<std::string()>& look) {
  int out[2];
  if (pipe(out) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    if (!become(uid)) _exit(1);
    const std::string text = look();
    _exit(write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(out[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the child failed";
}

class ConnectionOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lister = orv::make_connection_lister();
    ASSERT_NE(lister, nullptr);
    if (!listen_afresh())
      GTEST_SKIP() << PUBLIC_ADDRESS << " is not on this machine (no network namespace here)";
  }

  // A new listener on PUBLIC_ADDRESS, so a case's connections never meet the
  // lingering (TIME_WAIT) ends of the case before.
  bool listen_afresh() {
    listener = orv::testing::make_socket(AF_INET6);
    socklen_t len;
    sockaddr_storage at = orv::testing::endpoint(PUBLIC_ADDRESS, 0, len);
    if (bind(listener.get(), reinterpret_cast<sockaddr*>(&at), len) != 0) return false;
    if (listen(listener.get(), 8) != 0) return false;
    port = orv::testing::local_port(listener);
    return true;
  }

  Socket accept_one() { return Socket(accept(listener.get(), nullptr, nullptr)); }

  // The holder the lister reports for the client end connected to the
  // listener; an unknown holder when no such connection is listed.
  orv::SocketHolder listed_holder() {
    orv::SocketHolder holder;
    lister->list([&](const orv::ConnectionEntry& e) {
      if (e.established && e.address == PUBLIC_ADDRESS && e.port == port) holder = e.holder;
    });
    return holder;
  }

  // How a child of user nobody comes to hold its connection to the listener.
  enum class Nobody {
    connects,             // becomes nobody, then connects
    connected_before,     // connects as this program's user, then becomes nobody
    connects_undumpable,  // as `connects`, and /proc shows it as root's
  };

  // A child of user nobody holding a connection to the listener.
  std::unique_ptr<Child> nobody_holds_one(Nobody how = Nobody::connects) {
    const uid_t nobody = nobody_uid();
    const int to = port;
    auto child = std::make_unique<Child>([nobody, to, how] {
      static Socket held;  // the child's, until it exits
      if (how == Nobody::connected_before) held = connect_to(to);
      if (!become(nobody)) return false;
      // The change of user made it undumpable; a user's own processes are not.
      const int dumpable = how == Nobody::connects_undumpable ? 0 : 1;
      if (prctl(PR_SET_DUMPABLE, dumpable) != 0) return false;
      if (how != Nobody::connected_before) held = connect_to(to);
      return held.get() >= 0;
    });
    return child;
  }

  std::unique_ptr<orv::ConnectionLister> lister;
  Socket listener;
  int port = 0;
};

TEST_F(ConnectionOwnerTest, FindingNamesTheProgramHoldingItsConnection) {
  static const struct {
    const char* name;
    bool by_nobody;
    Nobody how;
    std::string want;
  } cases[] = {
      {"this program", false, Nobody::connects, PROGRAM},
      {"another user's process", true, Nobody::connects, PROGRAM + " (user nobody)"},
      // The socket is this program's user's, its process another user's.
      {"a process that became another user after connecting", true, Nobody::connected_before,
       PROGRAM},
      {"another user's process /proc shows as root's", true, Nobody::connects_undumpable,
       PROGRAM + " (user nobody)"},
  };
  const bool others = can_become(nobody_uid());
  for (const auto& c : cases) {
    if (c.by_nobody && !others) continue;
    ASSERT_TRUE(listen_afresh()) << c.name;
    orv::testing::TempDir dir;
    orv::testing::FakeClock clock;
    // A record one sighting short of an alert, so the one connection is a finding.
    orv::testing::write_all(dir.file("db.json"), std::string("{\"") + PUBLIC_ADDRESS +
                                                     "\": {\"hits\": 5, \"score\": 9.0, "
                                                     "\"last\": 1700000000.0}}");
    orv::PatternBrain brain(dir.file("db.json"));
    orv::ConnectionOwners owners;

    Socket client;
    std::unique_ptr<Child> child;
    if (c.by_nobody) {
      child = nobody_holds_one(c.how);
      ASSERT_TRUE(child->ready()) << c.name;
    } else {
      client = connect_to(port);
      ASSERT_GE(client.get(), 0) << c.name;
    }
    Socket server = accept_one();
    const std::optional<orv::Finding> f = orv::scan_connections(*lister, brain, owners);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->address, PUBLIC_ADDRESS) << c.name;
    EXPECT_EQ(f->port, port) << c.name;
    EXPECT_EQ(f->owner, c.want) << c.name;
  }
  if (!others) GTEST_SKIP() << "another user's process: this run cannot start one (not root)";
}

TEST_F(ConnectionOwnerTest, AnotherUsersProcessOutOfSightShowsTheSocketsUser) {
  if (!can_become(nobody_uid()) || !can_become(THIRD_UID))
    GTEST_SKIP() << "this run cannot start processes of other users (not root)";
  std::unique_ptr<Child> child = nobody_holds_one();
  ASSERT_TRUE(child->ready());
  Socket server = accept_one();
  const orv::SocketHolder holder = listed_holder();
  ASSERT_TRUE(holder.known());
  // A third user may not read the other's /proc/PID/fd: only the user is known.
  EXPECT_EQ(as_user(THIRD_UID,
                    [&] { return orv::ConnectionOwners().owner_of(PUBLIC_ADDRESS, port, holder); }),
            "user nobody");
}

TEST_F(ConnectionOwnerTest, OwnerFollowsTheSocketOnTheSameAddressAndPort) {
  enum class Change { handed_on, replaced, closed };
  static const struct {
    const char* name;
    Change change;
    const char* want;
  } cases[] = {
      {"the socket handed on to another process", Change::handed_on, "orv-new-holder"},
      {"another socket on the same address and port", Change::replaced, "orv-new-holder"},
      {"the socket closed", Change::closed, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(listen_afresh()) << c.name;
    orv::ConnectionOwners owners;
    Socket client = connect_to(port);
    ASSERT_GE(client.get(), 0) << c.name;
    Socket server = accept_one();
    orv::SocketHolder holder = listed_holder();
    ASSERT_TRUE(holder.known()) << c.name;
    EXPECT_EQ(owners.owner_of(PUBLIC_ADDRESS, port, holder), PROGRAM) << c.name;

    std::unique_ptr<Child> child;
    const auto rename_self = [] { return prctl(PR_SET_NAME, "orv-new-holder") == 0; };
    switch (c.change) {
      case Change::handed_on:
        // The child inherits the client socket; then this program lets go of it.
        child = std::make_unique<Child>(rename_self);
        client = Socket();
        break;
      case Change::replaced:
        client = Socket();
        server = Socket();
        child = std::make_unique<Child>([this, rename_self] {
          static Socket held;
          held = connect_to(port, 0);
          return rename_self() && held.get() >= 0;
        });
        server = accept_one();
        holder = listed_holder();
        break;
      case Change::closed: client = Socket(); break;
    }
    if (child) {
      ASSERT_TRUE(child->ready()) << c.name;
    }
    EXPECT_EQ(owners.owner_of(PUBLIC_ADDRESS, port, holder), c.want) << c.name;
  }
}

TEST_F(ConnectionOwnerTest, RemembersABoundedNumberOfConnections) {
  Socket client = connect_to(port);
  ASSERT_GE(client.get(), 0);
  Socket server = accept_one();
  const orv::SocketHolder holder = listed_holder();
  ASSERT_TRUE(holder.known());
  orv::ConnectionOwners owners;
  for (std::size_t i = 0; i < orv::ConnectionOwners::MAX_ENTRIES + 10; ++i)
    EXPECT_EQ(owners.owner_of("2001:db8::" + std::to_string(i + 2), 443, holder), PROGRAM) << i;
  EXPECT_EQ(owners.size(), orv::ConnectionOwners::MAX_ENTRIES);
}

}  // namespace
