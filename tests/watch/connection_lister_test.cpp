// The connection listers against real loopback connections, and the /proc
// table parser against small fixtures.
#include "watch/connection_lister.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/watch/listed_connections.h"
#include "watch/proc_net_tcp.h"

namespace {

using orv::testing::Seen;

struct ListerKind {
  const char* name;
  std::unique_ptr<orv::ConnectionLister> (*make)();
};

class LiveListerTest : public ::testing::TestWithParam<ListerKind> {};

TEST_P(LiveListerTest, ReportsLoopbackConnectionsBothWays) {
  std::unique_ptr<orv::ConnectionLister> lister = GetParam().make();
  ASSERT_NE(lister, nullptr);
  orv::testing::expect_lists_loopback_both_ways(*lister);
}

TEST_P(LiveListerTest, ListsIpv4BeforeIpv6) {
  std::unique_ptr<orv::ConnectionLister> lister = GetParam().make();
  ASSERT_NE(lister, nullptr);
  orv::testing::expect_ipv4_before_ipv6(*lister);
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
      {"proc_net_tcp.txt",
       false,
       {{false, "0.0.0.0", 0},
        {false, "127.0.0.1", 0x89B5},
        {true, "127.0.0.1", 0xDD53},
        {true, "8.8.8.8", 443},
        {true, "93.184.216.34", 80}}},
      // Row 5 has a 31-digit address.
      {"proc_net_tcp6.txt",
       true,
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
