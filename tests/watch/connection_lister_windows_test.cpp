// The Windows lister (GetExtendedTcpTable) against real loopback connections
// opened here with winsock. Under Wine the table is the host's, so this also
// shows the lister reads what the system really holds.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/winsock_started.h"
#include "tests/watch/listed_connections.h"
#include "watch/connection_lister.h"

namespace {

using orv::testing::collect;
using orv::testing::connect_pair;
using orv::testing::contains;
using orv::testing::LoopbackPair;
using orv::testing::Seen;
using orv::testing::Socket;

TEST(ConnectionListerWindows, ReportsLoopbackConnectionsBothWays) {
  std::unique_ptr<orv::ConnectionLister> lister = orv::make_connection_lister();
  ASSERT_NE(lister, nullptr);
  orv::testing::expect_lists_loopback_both_ways(*lister);
}

TEST(ConnectionListerWindows, ListsIpv4BeforeIpv6) {
  std::unique_ptr<orv::ConnectionLister> lister = orv::make_connection_lister();
  ASSERT_NE(lister, nullptr);
  orv::testing::expect_ipv4_before_ipv6(*lister);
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
