#pragma once
// The machine's TCP connections as the scan sees them, one platform file each
// (connection_lister_linux.cpp, _windows.cpp, _none.cpp).

#include <functional>
#include <memory>
#include <string_view>

namespace orv {

// One connection of the system's table, valid only during the visit: the
// address text points into the lister's own buffer, which the next entry reuses.
struct ConnectionEntry {
  bool established = false;
  bool has_remote = false;   // false: no remote endpoint, address and port mean nothing
  std::string_view address;  // remote address text: dotted IPv4 or IPv6 text; may be empty
  int port = 0;              // remote port, host order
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
