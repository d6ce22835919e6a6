#pragma once
// What a lister reported, in a form tests compare, and the loopback
// connections it must report: the live lister tests of every platform use it.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/loopback_sockets.h"
#include "watch/connection_lister.h"

namespace orv::testing {

struct Seen {
  bool established;
  std::string address;
  int port;
  bool operator==(const Seen& o) const {
    return established == o.established && address == o.address && port == o.port;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.established << ", " << s.address << ", " << s.port << "}";
}

// Every entry with a remote endpoint, in the lister's order; the listing must
// not break off.
inline std::vector<Seen> collect(ConnectionLister& lister) {
  std::vector<Seen> out;
  EXPECT_TRUE(lister.list([&](const ConnectionEntry& e) {
    if (e.has_remote) out.push_back({e.established, std::string(e.address), e.port});
  }));
  return out;
}

inline bool contains(const std::vector<Seen>& all, const Seen& s) {
  for (const Seen& x : all)
    if (x == s) return true;
  return false;
}

// Opens loopback connections, IPv4, IPv6 and the dual-stack mixes, one at a
// time: `lister` must list both ends of each as established with the remote's
// plain text, and never an IPv4-mapped ("::ffff:") address.
inline void expect_lists_loopback_both_ways(ConnectionLister& lister) {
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
  for (const auto& c : cases) {
    LoopbackPair p = connect_pair(c.listen_family, c.listen_addr, c.client_family, c.connect_to);
    const std::vector<Seen> seen = collect(lister);
    EXPECT_TRUE(contains(seen, {true, c.text, p.listen_port})) << c.name << ": client end";
    EXPECT_TRUE(contains(seen, {true, c.text, p.client_port})) << c.name << ": server end";
    for (const Seen& s : seen)
      EXPECT_EQ(s.address.find("::ffff:"), std::string::npos) << c.name << ": " << s;
  }
}

// Opens IPv4 and IPv6 loopback connections by turns, enough that a table
// walked in hash order mixes the families: `lister` must list every end of the
// IPv4 ones before any IPv6 entry (the scan's order; equal scores go to the
// later connection).
inline void expect_ipv4_before_ipv6(ConnectionLister& lister) {
  constexpr int PAIRS = 12;
  std::vector<LoopbackPair> pairs;
  std::vector<int> ipv4_ports;
  for (int i = 0; i < PAIRS; ++i) {
    pairs.push_back(connect_pair(AF_INET, "127.0.0.1", AF_INET, "127.0.0.1"));
    ipv4_ports.push_back(pairs.back().listen_port);
    ipv4_ports.push_back(pairs.back().client_port);
    pairs.push_back(connect_pair(AF_INET6, "::1", AF_INET6, "::1"));
  }
  const std::vector<Seen> seen = collect(lister);
  int ipv4_seen = 0;
  bool ipv6_seen = false;
  for (const Seen& s : seen) {
    if (s.address.find(':') != std::string::npos) {
      ipv6_seen = true;
    } else if (s.established && s.address == "127.0.0.1" &&
               std::find(ipv4_ports.begin(), ipv4_ports.end(), s.port) != ipv4_ports.end()) {
      EXPECT_FALSE(ipv6_seen) << s << " listed after an IPv6 entry";
      ++ipv4_seen;
    }
  }
  EXPECT_EQ(ipv4_seen, 2 * PAIRS) << "both ends of every IPv4 connection";
  EXPECT_TRUE(ipv6_seen);
}

}  // namespace orv::testing
