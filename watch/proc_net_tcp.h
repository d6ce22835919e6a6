#pragma once
// The text tables /proc/net/tcp and /proc/net/tcp6, read when netlink sock_diag
// is refused (some sandboxes and containers allow files but not netlink).

#include <memory>
#include <string_view>

#include "watch/connection_lister.h"

namespace orv {

// Visits every connection row of one table's text, with its status (state 01
// is established), remote endpoint and holder (the uid and inode columns; left
// unknown where they do not parse). `ipv6` says which table the text is.
// The first line is the column header. A row that does not parse is skipped.
// Addresses are printed by the kernel as 32-bit words in the machine's own byte
// order, so the text is read back the same way (as on the machine that wrote it).
void parse_proc_net_tcp(std::string_view text, bool ipv6, const ConnectionVisitor& visit);

// Lists /proc/net/tcp, then /proc/net/tcp6, every connection with its status.
// Fails when a table cannot be read (a missing tcp6, on a kernel without IPv6,
// is no failure).
std::unique_ptr<ConnectionLister> make_proc_net_tcp_lister();

}  // namespace orv
