// Windows: the IP Helper's TCP tables, IPv4 then IPv6.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <vector>

#include "watch/address_text.h"
#include "watch/connection_lister.h"

namespace orv {

namespace {

// Reads both tables with GetExtendedTcpTable into buffers kept for the run.
class TcpTableLister final : public ConnectionLister {
 public:
  bool list(const ConnectionVisitor& visit) override {
    if (!read_table(AF_INET, v4_)) return false;
    const auto* t4 = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(v4_.data());
    AddressText address;
    for (DWORD i = 0; i < t4->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& row = t4->table[i];
      ConnectionEntry entry;
      entry.established = row.dwState == MIB_TCP_STATE_ESTAB;
      entry.has_remote = true;
      entry.address = ipv4_text(reinterpret_cast<const unsigned char*>(&row.dwRemoteAddr), address);
      entry.port = port_of(row.dwRemotePort);
      entry.holder.pid = row.dwOwningPid;
      visit(entry);
    }

    if (!read_table(AF_INET6, v6_)) return false;
    const auto* t6 = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(v6_.data());
    for (DWORD i = 0; i < t6->dwNumEntries; ++i) {
      const MIB_TCP6ROW_OWNER_PID& row = t6->table[i];
      ConnectionEntry entry;
      entry.address = ipv6_text(row.ucRemoteAddr, address);
      if (entry.address.empty()) continue;
      entry.established = row.dwState == MIB_TCP_STATE_ESTAB;
      entry.has_remote = true;
      entry.port = port_of(row.dwRemotePort);
      entry.holder.pid = row.dwOwningPid;
      visit(entry);
    }
    return true;
  }

 private:
  // The table can grow between asking for its size and reading it; a few
  // rounds settle that, and a table that keeps outgrowing its buffer fails
  // this listing rather than stalling the frame.
  static constexpr int SIZE_RETRIES = 4;

  // The port sits in network byte order in the low 16 bits of the DWORD.
  static int port_of(DWORD field) { return ntohs(static_cast<u_short>(field & 0xFFFF)); }

  static bool read_table(ULONG family, std::vector<unsigned char>& buf) {
    for (int round = 0; round < SIZE_RETRIES; ++round) {
      DWORD size = static_cast<DWORD>(buf.size());
      DWORD rc = GetExtendedTcpTable(buf.empty() ? nullptr : buf.data(), &size, FALSE, family,
                                     TCP_TABLE_OWNER_PID_ALL, 0);
      if (rc == NO_ERROR) return !buf.empty();
      if (rc != ERROR_INSUFFICIENT_BUFFER) return false;
      // Some room over the size asked for, as the table may grow meanwhile.
      buf.resize(size + size / 4 + 1024);
    }
    return false;
  }

  std::vector<unsigned char> v4_;
  std::vector<unsigned char> v6_;
};

}  // namespace

std::unique_ptr<ConnectionLister> make_connection_lister() {
  auto lister = std::make_unique<TcpTableLister>();
  if (!lister->list([](const ConnectionEntry&) {})) return nullptr;
  return lister;
}

}  // namespace orv
