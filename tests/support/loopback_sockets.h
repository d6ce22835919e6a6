#pragma once
// Real TCP connections on the loopback, opened by a test itself, with POSIX
// sockets or winsock (whose start-up, WSAStartup, is the test's own).

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace orv::testing {

#ifdef _WIN32
using SocketHandle = SOCKET;
constexpr SocketHandle NO_SOCKET = INVALID_SOCKET;
inline void close_socket(SocketHandle s) { closesocket(s); }
// The code of the last failed socket call, for failure messages.
inline int socket_error() { return WSAGetLastError(); }
#else
using SocketHandle = int;
constexpr SocketHandle NO_SOCKET = -1;
inline void close_socket(SocketHandle s) { close(s); }
inline int socket_error() { return errno; }
#endif

// An open socket, closed at the end of the scope.
class Socket {
 public:
  explicit Socket(SocketHandle s = NO_SOCKET) : s_(s) {}
  ~Socket() {
    if (s_ != NO_SOCKET) close_socket(s_);
  }
  Socket(Socket&& o) noexcept : s_(o.s_) { o.s_ = NO_SOCKET; }
  Socket& operator=(Socket&& o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  SocketHandle get() const { return s_; }

 private:
  SocketHandle s_;
};

inline sockaddr_storage endpoint(const char* text, int port, socklen_t& len) {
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

inline int local_port(const Socket& s) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  getsockname(s.get(), reinterpret_cast<sockaddr*>(&ss), &len);
  return ss.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port)
                                 : ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
}

// A socket of `family`; IPv6 ones dual-stack (IPV6_V6ONLY off, which Windows
// does not default to), so they can reach and be reached by IPv4-mapped
// endpoints.
inline Socket make_socket(int family) {
#ifdef _WIN32
  Socket s(socket(family, SOCK_STREAM, IPPROTO_TCP));
#else
  Socket s(socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
#endif
  EXPECT_NE(s.get(), NO_SOCKET) << socket_error();
  if (family == AF_INET6) {
    int off = 0;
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

inline LoopbackPair connect_pair(int listen_family, const char* listen_addr, int client_family,
                                 const char* connect_to) {
  LoopbackPair p;
  p.listener = make_socket(listen_family);
  socklen_t len;
  sockaddr_storage at = endpoint(listen_addr, 0, len);
  EXPECT_EQ(bind(p.listener.get(), reinterpret_cast<sockaddr*>(&at), len), 0)
      << listen_addr << " " << socket_error();
  EXPECT_EQ(listen(p.listener.get(), 4), 0);
  p.listen_port = local_port(p.listener);
  p.client = make_socket(client_family);
  sockaddr_storage to = endpoint(connect_to, p.listen_port, len);
  EXPECT_EQ(connect(p.client.get(), reinterpret_cast<sockaddr*>(&to), len), 0)
      << connect_to << " " << socket_error();
  p.server = Socket(accept(p.listener.get(), nullptr, nullptr));
  EXPECT_NE(p.server.get(), NO_SOCKET);
  p.client_port = local_port(p.client);
  return p;
}

}  // namespace orv::testing
