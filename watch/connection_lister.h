#pragma once
// The machine's TCP connections as the scan sees them, one platform file each
// (connection_lister_linux.cpp, _windows.cpp, _none.cpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace orv {

// What the connection table tells of the process that holds a socket, enough
// to name it later (connection_owner.h) without a walk over every process now.
// Linux: the socket's inode (0: not told) and the uid that owns the socket.
// Windows: the owning process id (0: not told).
struct SocketHolder {
  uint64_t inode = 0;
  uint32_t uid = 0;
  uint32_t pid = 0;
  bool known() const { return inode != 0 || pid != 0; }
  bool operator==(const SocketHolder& o) const {
    return inode == o.inode && uid == o.uid && pid == o.pid;
  }
  bool operator!=(const SocketHolder& o) const { return !(*this == o); }
};

// One connection of the system's table, valid only during the visit: the
// address text points into the lister's own buffer, which the next entry reuses.
struct ConnectionEntry {
  bool established = false;
  bool has_remote = false;   // false: no remote endpoint, address and port mean nothing
  std::string_view address;  // remote address text: dotted IPv4 or IPv6 text; may be empty
  int port = 0;              // remote port, host order
  SocketHolder holder{};     // what the system tells of the socket's holder
};

using ConnectionVisitor = std::function<void(const ConnectionEntry&)>;

// Lists the system's internet (IPv4 and IPv6) TCP connections. A lister may
// report established connections only (the kernel filtering for it) or every
// connection with its status; callers look at `established` either way.
class ConnectionLister {
 public:
  virtual ~ConnectionLister() = default;
  // Calls `visit` once per connection, in the system's order, within this one
  // call. Returns false when the listing broke off part-way: the entries
  // already visited stand, the rest of the table is not known. An entry the
  // lister cannot read is skipped without breaking off.
  virtual bool list(const ConnectionVisitor& visit) = 0;
};

// The platform's lister, or nullptr when the platform offers none. Probes the
// system once (Linux: netlink sock_diag, else /proc/net/tcp{,6}).
std::unique_ptr<ConnectionLister> make_connection_lister();

// Settles once at start, before anything scans, whether the run has a lister.
void settle_connection_lister();
// The lister settled at start; nullptr when there is none (the watch is off for
// the whole run) or before settle_connection_lister().
ConnectionLister* connection_lister();

}  // namespace orv
