#include "watch/address_rules.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "watch/blank_text.h"

namespace orv {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A decimal integer with optional sign, leading zeros and surrounding blanks, as a
// lenient integer conversion reads it; nothing when the text is anything else.
// Values too large to matter are clamped so no digit string can overflow.
std::optional<int64_t> decimal_integer(std::string_view s) {
  s = strip_blanks(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = std::min<int64_t>(n * 10 + (c - '0'), INT64_C(1) << 40);
  }
  return negative ? -n : n;
}

// A first field and its dot (at most four bytes) as one number.
constexpr uint32_t packed_field(std::string_view s) {
  uint32_t v = 0;
  for (char c : s) v = v << 8 | static_cast<unsigned char>(c);
  return v;
}

// A prefix's one dot ends it, and it fits packed_field: then an address starts
// with the prefix exactly when its first field and dot equal it.
constexpr bool whole_first_field(std::string_view p) {
  return !p.empty() && p.size() <= 4 && p.find('.') == p.size() - 1;
}

constexpr std::array<uint32_t, SUSPICIOUS_PREFIXES.size()> pack_prefixes() {
  std::array<uint32_t, SUSPICIOUS_PREFIXES.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = packed_field(SUSPICIOUS_PREFIXES[i]);
  return out;
}
constexpr std::array<uint32_t, SUSPICIOUS_PREFIXES.size()> PACKED_PREFIXES = pack_prefixes();

constexpr bool all_whole_first_fields() {
  for (std::string_view p : SUSPICIOUS_PREFIXES)
    if (!whole_first_field(p)) return false;
  return true;
}
static_assert(all_whole_first_fields(), "is_suspicious_prefix compares first fields only");

}  // namespace

bool is_private(std::string_view ip) {
  if (starts_with(ip, "10.") || starts_with(ip, "127.") || starts_with(ip, "192.168.")) return true;
  if (!starts_with(ip, "172.")) return false;
  std::string_view rest = ip.substr(4);
  std::optional<int64_t> n = decimal_integer(rest.substr(0, rest.find('.')));
  return !n || (*n >= 16 && *n <= 31);
}

bool is_suspicious_prefix(std::string_view ip) {
  // Every prefix is a whole first field with its dot, so only the address's first
  // field and dot need comparing, as one number: the scan asks this for every
  // sighting, and seventeen text comparisons were a good part of its time.
  uint32_t field = 0;
  for (std::size_t i = 0; i < ip.size() && i < 4; ++i) {
    field = field << 8 | static_cast<unsigned char>(ip[i]);
    if (ip[i] == '.')
      return std::find(PACKED_PREFIXES.begin(), PACKED_PREFIXES.end(), field) !=
             PACKED_PREFIXES.end();
  }
  return false;
}

bool is_allowed_server_port(int port) {
  return std::find(ALLOWED_SERVER_PORTS.begin(), ALLOWED_SERVER_PORTS.end(), port) !=
         ALLOWED_SERVER_PORTS.end();
}

}  // namespace orv
