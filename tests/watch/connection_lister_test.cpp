// The connection listers against real loopback connections, and the /proc
// table parser against small fixtures.
#include "watch/connection_lister.h"

#include <sys/stat.h>
#include <unistd.h>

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

TEST_P(LiveListerTest, ReportsTheSocketsInodeAndUid) {
  std::unique_ptr<orv::ConnectionLister> lister = GetParam().make();
  ASSERT_NE(lister, nullptr);
  orv::testing::LoopbackPair p =
      orv::testing::connect_pair(AF_INET, "127.0.0.1", AF_INET, "127.0.0.1");
  struct stat client {};
  ASSERT_EQ(fstat(p.client.get(), &client), 0);
  int listed = 0;
  EXPECT_TRUE(lister->list([&](const orv::ConnectionEntry& e) {
    if (!e.established || e.address != "127.0.0.1" || e.port != p.listen_port) return;
    ++listed;
    EXPECT_EQ(e.holder.inode, client.st_ino);
    EXPECT_EQ(e.holder.uid, geteuid());
  }));
  EXPECT_EQ(listed, 1) << "the client's end";
}

INSTANTIATE_TEST_SUITE_P(Listers, LiveListerTest,
                         ::testing::Values(ListerKind{"platform", orv::make_connection_lister},
                                           ListerKind{"proc", orv::make_proc_net_tcp_lister}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProcNetTcpParser, ReadsRowsAndSkipsBadOnes) {
  // The holder of each row seen: uid and inode.
  using Holders = std::vector<std::pair<uint32_t, uint64_t>>;
  static const struct {
    const char* file;
    bool ipv6;
    std::vector<Seen> want;
    Holders holders;
  } cases[] = {
      // Rows 4 to 7 are malformed: a bad hex digit, a short port, a cut-off
      // row, a one-digit state.
      {"proc_net_tcp.txt",
       false,
       {{false, "0.0.0.0", 0},
        {false, "127.0.0.1", 0x89B5},
        {true, "127.0.0.1", 0xDD53},
        {true, "8.8.8.8", 443},
        {true, "93.184.216.34", 80}},
       {{0, 4145}, {0, 0}, {0, 77966}, {1000, 81234}, {1000, 81238}}},
      // Row 5 has a 31-digit address.
      {"proc_net_tcp6.txt",
       true,
       {{false, "::", 0},
        {false, "::1", 0x89B5},
        {true, "::1", 0xD56E},
        {true, "127.0.0.1", 0xA3E8},
        {true, "2001:db8::1", 443},
        {true, "45.10.10.10", 8000}},
       {{0, 77965}, {0, 0}, {0, 77969}, {0, 77967}, {0, 77970}, {0, 77972}}},
  };
  for (const auto& c : cases) {
    const std::string text = orv::testing::read_all(std::string(ORV_FIXTURES "/") + c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    std::vector<Seen> seen;
    Holders holders;
    orv::parse_proc_net_tcp(text, c.ipv6, [&](const orv::ConnectionEntry& e) {
      EXPECT_TRUE(e.has_remote) << c.file;
      seen.push_back({e.established, std::string(e.address), e.port});
      holders.emplace_back(e.holder.uid, e.holder.inode);
    });
    EXPECT_EQ(seen, c.want) << c.file;
    EXPECT_EQ(holders, c.holders) << c.file;
  }
}

}  // namespace
