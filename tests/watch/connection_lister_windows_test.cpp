// The Windows lister (GetExtendedTcpTable) against real loopback connections
// opened here with winsock. Under Wine the table is the host's, so this also
// shows the lister reads what the system really holds.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/watch/listed_connections.h"
#include "watch/connection_lister.h"

namespace {

using orv::testing::collect;
using orv::testing::contains;
using orv::testing::Seen;

class Winsock : public ::testing::Environment {
 public:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override { WSACleanup(); }
};
const auto* const winsock = ::testing::AddGlobalTestEnvironment(new Winsock);

// An open socket, closed at the end of the scope.
class Socket {
 public:
  explicit Socket(SOCKET s = INVALID_SOCKET) : s_(s) {}
  ~Socket() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
  }
  Socket(Socket&& o) noexcept : s_(o.s_) { o.s_ = INVALID_SOCKET; }
  Socket& operator=(Socket&& o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  SOCKET get() const { return s_; }

 private:
  SOCKET s_;
};

sockaddr_storage endpoint(const char* text, int port, int& len) {
  sockaddr_storage ss{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
  if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<u_short>(port));
    len = sizeof *v4;
  } else {
    EXPECT_EQ(inet_pton(AF_INET6, text, &v6->sin6_addr), 1) << text;
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<u_short>(port));
    len = sizeof *v6;
  }
  return ss;
}

int local_port(const Socket& s) {
  sockaddr_storage ss{};
  int len = sizeof ss;
  getsockname(s.get(), reinterpret_cast<sockaddr*>(&ss), &len);
  return ss.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port)
                                 : ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
}

// A socket of `family`; IPv6 ones dual-stack (IPV6_V6ONLY off, which Windows
// does not default to), so they can reach and be reached by IPv4 endpoints.
Socket make_socket(int family) {
  Socket s(socket(family, SOCK_STREAM, IPPROTO_TCP));
  EXPECT_NE(s.get(), INVALID_SOCKET) << WSAGetLastError();
  if (family == AF_INET6) {
    DWORD off = 0;
    setsockopt(s.get(), IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
  }
  return s;
}

// A listener on a loopback address with one accepted connection from a client
// of `client_family` that connected to `connect_to`.
struct LoopbackPair {
  Socket listener, client, server;
  int listen_port = 0, client_port = 0;
};

LoopbackPair connect_pair(int listen_family, const char* listen_addr, int client_family,
                          const char* connect_to) {
  LoopbackPair p;
  p.listener = make_socket(listen_family);
  int len;
  sockaddr_storage at = endpoint(listen_addr, 0, len);
  EXPECT_EQ(bind(p.listener.get(), reinterpret_cast<sockaddr*>(&at), len), 0)
      << listen_addr << " " << WSAGetLastError();
  EXPECT_EQ(listen(p.listener.get(), 4), 0);
  p.listen_port = local_port(p.listener);
  p.client = make_socket(client_family);
  sockaddr_storage to = endpoint(connect_to, p.listen_port, len);
  EXPECT_EQ(connect(p.client.get(), reinterpret_cast<sockaddr*>(&to), len), 0)
      << connect_to << " " << WSAGetLastError();
  p.server = Socket(accept(p.listener.get(), nullptr, nullptr));
  EXPECT_NE(p.server.get(), INVALID_SOCKET);
  p.client_port = local_port(p.client);
  return p;
}

TEST(ConnectionListerWindows, ReportsLoopbackConnectionsBothWays) {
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
      {"dual-stack client", AF_INET, "127.0.0.1", AF_INET6, "::ffff:127.0.0.1", "127.0.0.1"},
      {"dual-stack listener", AF_INET6, "::ffff:127.0.0.1", AF_INET, "127.0.0.1", "127.0.0.1"},
  };
  std::unique_ptr<orv::ConnectionLister> lister = orv::make_connection_lister();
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

TEST(ConnectionListerWindows, ClosedConnectionIsNotEstablished) {
  LoopbackPair p = connect_pair(AF_INET, "127.0.0.1", AF_INET, "127.0.0.1");
  // The client closes first, so its end lingers in TIME_WAIT, still listed.
  p.client = Socket();
  char byte;
  EXPECT_EQ(recv(p.server.get(), &byte, 1, 0), 0) << "the server end sees the close";
  p.server = Socket();
  std::unique_ptr<orv::ConnectionLister> lister = orv::make_connection_lister();
  ASSERT_NE(lister, nullptr);
  const std::vector<Seen> seen = collect(*lister);
  EXPECT_FALSE(contains(seen, {true, "127.0.0.1", p.listen_port}));
  EXPECT_TRUE(contains(seen, {false, "127.0.0.1", p.listen_port})) << "TIME_WAIT row";
}

}  // namespace
