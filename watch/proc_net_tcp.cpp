#include "watch/proc_net_tcp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "watch/address_text.h"

namespace orv {

namespace {

// The kernel's TCP_ESTABLISHED, printed as the hex "01" in the st column.
constexpr uint32_t STATE_ESTABLISHED = 1;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads exactly `text.size()` hex digits (at most 8) into `out`.
bool read_hex(std::string_view text, uint32_t& out) {
  if (text.empty() || text.size() > 8) return false;
  uint32_t v = 0;
  for (char c : text) {
    int d = hex_digit(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  out = v;
  return true;
}

// The next blank-separated field of `line` from `pos`, empty at the end.
std::string_view next_field(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  std::size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
  return line.substr(start, pos - start);
}

// A decimal field (the uid and inode columns) into `out`; false when it is not one.
bool read_decimal(std::string_view text, uint64_t& out) {
  if (text.empty() || text.size() > 19) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  out = v;
  return true;
}

// The holder columns after the state: tx_queue:rx_queue, tr:tm->when, retrnsmt,
// uid, timeout, inode. A row without them keeps an unknown holder.
SocketHolder read_holder(std::string_view line, std::size_t pos) {
  for (int skip = 0; skip < 3; ++skip) next_field(line, pos);
  uint64_t uid, inode;
  if (!read_decimal(next_field(line, pos), uid) || uid > UINT32_MAX) return {};
  next_field(line, pos);
  if (!read_decimal(next_field(line, pos), inode)) return {};
  SocketHolder h;
  h.uid = static_cast<uint32_t>(uid);
  h.inode = inode;
  return h;
}

// "0100007F:0CEA" (or 32 hex digits before the colon for IPv6) into entry's
// address text and port; false when it is not of that form.
bool read_endpoint(std::string_view field, bool ipv6, AddressText& text, ConnectionEntry& entry) {
  const std::size_t addr_digits = ipv6 ? 32 : 8;
  if (field.size() != addr_digits + 5 || field[addr_digits] != ':') return false;
  unsigned char bytes[16];
  for (std::size_t w = 0; w < addr_digits / 8; ++w) {
    uint32_t word;
    if (!read_hex(field.substr(w * 8, 8), word)) return false;
    std::memcpy(bytes + w * 4, &word, 4);
  }
  uint32_t port;
  if (!read_hex(field.substr(addr_digits + 1, 4), port)) return false;
  entry.address = ipv6 ? ipv6_text(bytes, text) : ipv4_text(bytes, text);
  if (entry.address.empty()) return false;
  entry.port = static_cast<int>(port);
  entry.has_remote = true;
  return true;
}

// Reads /proc/net/tcp, then /proc/net/tcp6, whole into one reused buffer.
class ProcNetTcpLister final : public ConnectionLister {
 public:
  bool list(const ConnectionVisitor& visit) override {
    if (!read_file("/proc/net/tcp")) return false;
    parse_proc_net_tcp(text_, false, visit);
    // A kernel without IPv6 has no tcp6 table; that is no failure.
    if (!read_file("/proc/net/tcp6")) return errno == ENOENT;
    parse_proc_net_tcp(text_, true, visit);
    return true;
  }

 private:
  bool read_file(const char* path) {
    text_.clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char chunk[16 * 1024];
    for (;;) {
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int err = errno;
        close(fd);
        errno = err;
        return false;
      }
      if (n == 0) break;
      text_.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
  }

  std::string text_;
};

}  // namespace

void parse_proc_net_tcp(std::string_view text, bool ipv6, const ConnectionVisitor& visit) {
  AddressText address;
  std::size_t line_start = text.find('\n');  // the header line
  while (line_start != std::string_view::npos && line_start < text.size()) {
    std::size_t line_end = text.find('\n', line_start + 1);
    std::string_view line =
        text.substr(line_start + 1, line_end == std::string_view::npos ? std::string_view::npos
                                                                       : line_end - line_start - 1);
    line_start = line_end;

    std::size_t pos = 0;
    std::string_view slot = next_field(line, pos);
    next_field(line, pos);  // local endpoint
    std::string_view remote = next_field(line, pos);
    std::string_view state = next_field(line, pos);
    if (slot.empty() || slot.back() != ':' || state.size() != 2) continue;
    ConnectionEntry entry;
    if (!read_endpoint(remote, ipv6, address, entry)) continue;
    uint32_t st;
    if (!read_hex(state, st)) continue;
    entry.established = st == STATE_ESTABLISHED;
    entry.holder = read_holder(line, pos);
    visit(entry);
  }
}

std::unique_ptr<ConnectionLister> make_proc_net_tcp_lister() {
  return std::make_unique<ProcNetTcpLister>();
}

}  // namespace orv
