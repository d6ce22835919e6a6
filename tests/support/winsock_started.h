#pragma once
// Winsock started before a test program's tests and cleaned up after them:
// including this header is all a Windows socket test needs (its sockets come
// from tests/support/loopback_sockets.h).
#include <winsock2.h>

#include <gtest/gtest.h>

namespace orv::testing {

class WinsockStarted : public ::testing::Environment {
 public:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override { WSACleanup(); }
};

// One per program, whichever files include this.
inline const auto* const winsock_started = ::testing::AddGlobalTestEnvironment(new WinsockStarted);

}  // namespace orv::testing
