// The connection listers against real loopback connections, and the /proc
// table parser against small fixtures.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/watch/listed_connections.h"
#include "watch/connection_lister.h"
#include "watch/proc_net_tcp.h"

namespace {

using orv::testing::collect;
using orv::testing::contains;
using orv::testing::Seen;

// An open socket, closed at the end of the scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

sockaddr_storage endpoint(const char* text, int port, socklen_t& len) {
  sockaddr_storage ss{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
  if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    len = sizeof *v4;
  } else {
    EXPECT_EQ(inet_pton(AF_INET6, text, &v6->sin6_addr), 1) << text;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    len = sizeof *v6;
  }
  return ss;
}

int local_port(int fd) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
  return ss.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port)
                                 : ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
}

// A socket of `family`; IPv6 ones dual-stack (IPV6_V6ONLY off), so they can
// reach and be reached by IPv4-mapped endpoints.
Fd make_socket(int family) {
  Fd s(socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (family == AF_INET6) {
    int off = 0;
    setsockopt(s.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  }
  return s;
}

// A listener on `addr` (a loopback address) with one accepted connection from
// a client of `client_family` that connected to `connect_to`.
struct LoopbackPair {
  Fd listener, client, server;
  int listen_port = 0, client_port = 0;
};

LoopbackPair connect_pair(int listen_family, const char* listen_addr, int client_family,
                          const char* connect_to) {
  LoopbackPair p;
  p.listener = make_socket(listen_family);
  socklen_t len;
  sockaddr_storage at = endpoint(listen_addr, 0, len);
  EXPECT_EQ(bind(p.listener.get(), reinterpret_cast<sockaddr*>(&at), len), 0) << listen_addr;
  EXPECT_EQ(listen(p.listener.get(), 4), 0);
  p.listen_port = local_port(p.listener.get());
  p.client = make_socket(client_family);
  sockaddr_storage to = endpoint(connect_to, p.listen_port, len);
  EXPECT_EQ(connect(p.client.get(), reinterpret_cast<sockaddr*>(&to), len), 0) << connect_to;
  p.server = Fd(accept(p.listener.get(), nullptr, nullptr));
  EXPECT_GE(p.server.get(), 0);
  p.client_port = local_port(p.client.get());
  return p;
}

struct ListerKind {
  const char* name;
  std::unique_ptr<orv::ConnectionLister> (*make)();
};

class LiveListerTest : public ::testing::TestWithParam<ListerKind> {};

TEST_P(LiveListerTest, ReportsLoopbackConnectionsBothWays) {
  static const struct {
    const char* name;
    int listen_family;
    const char* listen_addr;
    int client_family;
    const char* connect_to;
    const char* text;  // the remote address text of both ends
  } cases[] = {
      {"IPv4", AF_INET, "127.0.0.1", AF_INET, "127.0.0.1", "127.0.0.1"},
      {"IPv6", AF_INET6, "::1", AF_INET6, "::1", "::1"},
      // The client's own end is IPv6 with the remote ::ffff:127.0.0.1.
      {"dual-stack client", AF_INET, "127.0.0.1", AF_INET6, "::ffff:127.0.0.1", "127.0.0.1"},
      // The accepted end is IPv6 with the remote ::ffff:127.0.0.1.
      {"dual-stack listener", AF_INET6, "::ffff:127.0.0.1", AF_INET, "127.0.0.1", "127.0.0.1"},
  };
  std::unique_ptr<orv::ConnectionLister> lister = GetParam().make();
  ASSERT_NE(lister, nullptr);
  for (const auto& c : cases) {
    LoopbackPair p = connect_pair(c.listen_family, c.listen_addr, c.client_family, c.connect_to);
    const std::vector<Seen> seen = collect(*lister);
    EXPECT_TRUE(contains(seen, {true, c.text, p.listen_port})) << c.name << ": client end";
    EXPECT_TRUE(contains(seen, {true, c.text, p.client_port})) << c.name << ": server end";
    for (const Seen& s : seen)
      EXPECT_EQ(s.address.find("::ffff:"), std::string::npos) << c.name << ": " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Listers, LiveListerTest,
                         ::testing::Values(ListerKind{"platform", orv::make_connection_lister},
                                           ListerKind{"proc", orv::make_proc_net_tcp_lister}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcNetTcpParser, ReadsRowsAndSkipsBadOnes) {
  static const struct {
    const char* file;
    bool ipv6;
    std::vector<Seen> want;
  } cases[] = {
      // Rows 4 to 7 are malformed: a bad hex digit, a short port, a cut-off
      // row, a one-digit state.
      {"proc_net_tcp.txt", false,
       {{false, "0.0.0.0", 0},
        {false, "127.0.0.1", 0x89B5},
        {true, "127.0.0.1", 0xDD53},
        {true, "8.8.8.8", 443},
        {true, "93.184.216.34", 80}}},
      // Row 5 has a 31-digit address.
      {"proc_net_tcp6.txt", true,
       {{false, "::", 0},
        {false, "::1", 0x89B5},
        {true, "::1", 0xD56E},
        {true, "127.0.0.1", 0xA3E8},
        {true, "2001:db8::1", 443},
        {true, "45.10.10.10", 8000}}},
  };
  for (const auto& c : cases) {
    const std::string text = orv::testing::read_all(std::string(ORV_FIXTURES "/") + c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    std::vector<Seen> seen;
    orv::parse_proc_net_tcp(text, c.ipv6, [&](const orv::ConnectionEntry& e) {
      EXPECT_TRUE(e.has_remote) << c.file;
      seen.push_back({e.established, std::string(e.address), e.port});
    });
    EXPECT_EQ(seen, c.want) << c.file;
  }
}

}  // namespace
