#include "watch/address_rules.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace orv {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A decimal integer with optional sign, leading zeros and surrounding blanks, as a
// lenient integer conversion reads it; nothing when the text is anything else.
// Values too large to matter are clamped so no digit string can overflow.
std::optional<int64_t> decimal_integer(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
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

}  // namespace

bool is_private(std::string_view ip) {
  if (starts_with(ip, "10.") || starts_with(ip, "127.") || starts_with(ip, "192.168.")) return true;
  if (!starts_with(ip, "172.")) return false;
  std::string_view rest = ip.substr(4);
  std::optional<int64_t> n = decimal_integer(rest.substr(0, rest.find('.')));
  return !n || (*n >= 16 && *n <= 31);
}

bool is_suspicious_prefix(std::string_view ip) {
  return std::any_of(SUSPICIOUS_PREFIXES.begin(), SUSPICIOUS_PREFIXES.end(),
                     [ip](std::string_view p) { return starts_with(ip, p); });
}

bool is_allowed_server_port(int port) {
  return std::find(ALLOWED_SERVER_PORTS.begin(), ALLOWED_SERVER_PORTS.end(), port) !=
         ALLOWED_SERVER_PORTS.end();
}

}  // namespace orv
