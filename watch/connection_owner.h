#pragma once
// The program that holds a connection, named for a finding: looked up once per
// finding, never for every connection of a scan. One platform file each for the
// look-up (connection_owner_linux.cpp, _windows.cpp, _none.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "watch/connection_lister.h"

namespace orv {

// Where the last look-up of a connection found its socket, checked first the
// next time. Linux: a process id and one of its file descriptors (-1: none
// yet). Windows needs none: the table names the process.
struct OwnerHint {
  int64_t pid = -1;
  int64_t fd = -1;
};

// The owner's text: "firefox", "firefox (user bob)" for another user's process,
// "user bob" where only the user can be told; empty for neither.
std::string owner_text(std::string_view program, std::string_view other_user);

// The platform's look-up of the socket's holder: the owner's text, or "pid N"
// on Windows for a process that cannot be opened; empty when nothing can be
// told (an unknown holder, a socket no process holds any more). Updates `hint`
// to where the socket was found. Linux looks into the processes `likely` (the
// holders of recent findings) before all others.
std::string look_up_owner(const SocketHolder& holder, OwnerHint& hint,
                          const std::vector<int64_t>& likely = {});

// Names the owners of findings, remembering per remote address and port where
// the last one was found, so that a connection that keeps being a finding (one
// steady connection is one every second) costs one check, not a walk over every
// process. What it returns is looked up afresh each time, so a socket that
// changes hands, or a process that goes, never leaves a stale name behind.
class ConnectionOwners {
 public:
  // Entries kept at most: findings come one per scan and few connections are
  // findings at once; the least recently asked for goes first.
  static constexpr std::size_t MAX_ENTRIES = 64;
  // Holders of the most recent findings looked into first for a new one: a
  // program that made one suspicious connection often makes more.
  static constexpr std::size_t LIKELY_HOLDERS = 4;

  std::string owner_of(std::string_view address, int port, const SocketHolder& holder);
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string address;
    int port;
    SocketHolder holder;
    OwnerHint hint;
    uint64_t used;
  };
  Entry& entry_for(std::string_view address, int port);
  std::vector<int64_t> likely_holders() const;

  std::vector<Entry> entries_;
  uint64_t asked_ = 0;
};

}  // namespace orv
