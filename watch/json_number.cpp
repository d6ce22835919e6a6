#include "watch/json_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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

// Clinger's fast path: a decimal of at most 15 significant digits with a power of
// ten of at most 22 is one correctly rounded operation on two exact doubles. It
// takes the times and most scores of the pattern file, some five times faster
// than the general conversion.
bool fast_decimal(std::string_view s, double* out) {
  static const double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  uint64_t mantissa = 0;
  int digits = 0, exp10 = 0;
  std::size_t i = 0;
  for (; i < s.size() && is_digit(s[i]); ++i) {
    if (mantissa == 0 && s[i] == '0') continue;
    if (++digits > 15) return false;
    mantissa = mantissa * 10 + static_cast<uint64_t>(s[i] - '0');
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && is_digit(s[i]); ++i) {
      --exp10;
      if (mantissa == 0 && s[i] == '0') continue;
      if (++digits > 15) return false;
      mantissa = mantissa * 10 + static_cast<uint64_t>(s[i] - '0');
    }
  }
  if (i != s.size() || exp10 < -22) return false;  // an exponent part: the general way
  const double m = static_cast<double>(mantissa);
  *out = exp10 < 0 ? m / POW10[-exp10] : m;
  return true;
}

bool decimal_to_real(std::string_view s, double* out) {
  bool negative = !s.empty() && s[0] == '-';
  std::string_view body = s;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);
  // from_chars would also take "inf" and "nan"; only digit forms are decimal reals.
  if (body.empty() || !(is_digit(body[0]) || (body[0] == '.' && body.size() > 1 && is_digit(body[1]))))
    return false;
  double d = 0.0;
  if (fast_decimal(body, &d)) {
    *out = negative ? -d : d;
    return true;
  }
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
