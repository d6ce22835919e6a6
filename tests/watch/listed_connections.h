#pragma once
// What a lister reported, in a form tests compare: the live lister tests of
// every platform use it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

}  // namespace orv::testing
