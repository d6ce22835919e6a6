#include "watch/address_rules.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(AddressRules, Private) {
  static const struct {
    const char* ip;
    bool is_private;
  } cases[] = {
      {"10.1.2.3", true},         {"127.0.0.1", true},      {"192.168.0.10", true},
      {"172.16.0.1", true},       {"172.31.255.255", true}, {"172.15.0.1", false},
      {"172.32.0.1", false},      {"100.64.0.1", false},    {"8.8.8.8", false},
      {"172.x.0.1", true},        {"172..0.1", true},       {"172.", true},
      {"172.020.0.1", true},      {"172. 20 .0.1", true},   {"172.+16.0.1", true},
      {"172.-16.0.1", false},     {"172.16", true},         {"172.99999999999999999999.0.1", false},
      {"1721.16.0.1", false},     {"::1", false},           {"fe80::1", false},
      {"::ffff:10.0.0.1", false}, {"192.169.0.1", false},   {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_private(c.ip), c.is_private) << c.ip;
}

TEST(AddressRules, SuspiciousPrefix) {
  static const struct {
    const char* ip;
    bool suspicious;
  } cases[] = {
      {"45.1.1.1", true},  {"145.1.1.1", false},  {"185.10.0.1", true}, {"194.0.0.1", true},
      {"101.2.3.4", true}, {"1010.2.3.4", false}, {"45", false},        {"2a01::45.1.1.1", false},
      {"::1", false},      {"8.8.8.8", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_suspicious_prefix(c.ip), c.suspicious) << c.ip;
  for (std::string_view p : SUSPICIOUS_PREFIXES)
    EXPECT_TRUE(is_suspicious_prefix(std::string(p) + "0.0.1")) << p;
}

TEST(AddressRules, AllowedServerPorts) {
  static const struct {
    int port;
    bool allowed;
  } cases[] = {{5000, true},  {8000, true},  {4999, false}, {5001, false},
               {7999, false}, {8001, false}, {80, false},   {443, false}};
  for (const auto& c : cases) EXPECT_EQ(is_allowed_server_port(c.port), c.allowed) << c.port;
}

}  // namespace
}  // namespace orv
