#include "watch/json_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace orv {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal text lies far above 1 (> 0) or far below it, judged by the
// position of its first significant digit; only asked when the value is out of the
// double range, where the answer is never close.
long magnitude(std::string_view s) {
  std::size_t i = 0;
  long lead = 0;  // significant digits before the point, or minus the zeros after it
  bool seen = false;
  for (; i < s.size() && is_digit(s[i]); ++i) {
    if (s[i] != '0') seen = true;
    if (seen) ++lead;
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && is_digit(s[i]); ++i) {
      if (s[i] != '0') seen = true;
      if (!seen) --lead;
    }
  }
  long exp = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool neg = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    for (; i < s.size() && is_digit(s[i]); ++i) exp = std::min(exp * 10 + (s[i] - '0'), 100000L);
    if (neg) exp = -exp;
  }
  return lead + exp;
}

}  // namespace

bool decimal_to_real(std::string_view s, double* out) {
  bool negative = !s.empty() && s[0] == '-';
  std::string_view body = s;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);
  // from_chars would also take "inf" and "nan"; only digit forms are decimal reals.
  if (body.empty() || !(is_digit(body[0]) || (body[0] == '.' && body.size() > 1 && is_digit(body[1]))))
    return false;
  double d = 0.0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), d);
  if (r.ptr != body.data() + body.size()) return false;
  if (r.ec == std::errc::result_out_of_range)
    d = magnitude(body) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  else if (r.ec != std::errc())
    return false;
  *out = negative ? -d : d;
  return true;
}

double decimal_to_real(std::string_view s) {
  double d = 0.0;
  decimal_to_real(s, &d);
  return d;
}

void append_real(std::string& out, double d) {
  if (std::isnan(d)) {
    out += "NaN";
    return;
  }
  if (std::isinf(d)) {
    out += d > 0 ? "Infinity" : "-Infinity";
    return;
  }
  // Shortest round-trip digits, as d.ddde±XX.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  std::size_t e_at = sci.find('e');
  int exp = 0;
  const char* e = buf + e_at + 1;
  std::from_chars(e + (*e == '+'), r.ptr, exp);
  if (exp < -4 || exp >= 16) {
    out.append(sci);
    return;
  }
  std::string_view mant = sci.substr(0, e_at);
  if (mant[0] == '-') {
    out += '-';
    mant.remove_prefix(1);
  }
  char digits[24];  // at most 17 significant digits
  std::size_t n = 0;
  digits[n++] = mant[0];
  for (std::size_t i = 2; i < mant.size(); ++i) digits[n++] = mant[i];
  if (exp < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out.append(digits, n);
    return;
  }
  std::size_t int_len = static_cast<std::size_t>(exp) + 1;
  if (n <= int_len) {
    out.append(digits, n);
    out.append(int_len - n, '0');
    out += ".0";
  } else {
    out.append(digits, int_len);
    out += '.';
    out.append(digits + int_len, n - int_len);
  }
}

}  // namespace orv
