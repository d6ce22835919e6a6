#include "watch/json_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

const double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool LITTLE_ENDIAN_LOADS = false;
#else
constexpr bool LITTLE_ENDIAN_LOADS = true;  // x86-64 and ARM64, also under MSVC
#endif

// Eight ASCII digits at once (the SWAR method of fast_float and simdjson): the
// times in the pattern file have ten digits before the point, and reading them a
// digit at a time is what loading the file spends most of its time on.
bool eight_digits(const char* p, uint64_t* value) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  const uint64_t high = v & 0xF0F0F0F0F0F0F0F0;
  const uint64_t above_nine = ((v + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4;
  if ((high | above_nine) != 0x3333333333333333) return false;
  v -= 0x3030303030303030;
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FF) * 0x000F424000000064) +
       (((v >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
      32;
  *value = v;
  return true;
}

// Reads digits into `mantissa` while at most 19 have been read (so it cannot
// overflow); `digits` counts them all.
const char* read_digits(const char* p, const char* end, uint64_t* mantissa, int* digits) {
  uint64_t eight = 0;
  while (LITTLE_ENDIAN_LOADS && end - p >= 8 && *digits <= 11 && eight_digits(p, &eight)) {
    *mantissa = *mantissa * 100000000 + eight;
    *digits += 8;
    p += 8;
  }
  for (; p < end; ++p) {
    unsigned d = static_cast<unsigned>(*p - '0');
    if (d > 9) break;
    if (++*digits <= 19) *mantissa = *mantissa * 10 + d;
  }
  return p;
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

JsonNumber read_json_number(std::string_view s) {
  JsonNumber n;
  const bool negative = s[0] == '-';
  const char* p = s.data() + (negative ? 1 : 0);
  const char* const end = s.data() + s.size();
  uint64_t mantissa = 0;
  int digits = 0;
  p = read_digits(p, end, &mantissa, &digits);
  if (p == end) {
    if (digits <= 18) {
      n.integer = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
      return n;
    }
    auto r = std::from_chars(s.data(), end, n.integer);
    n.is_big = r.ec != std::errc();
    return n;
  }
  n.is_real = true;
  // Clinger's fast path: when the digits make an integer of at most 2^53 and at
  // most 22 of them follow the point (no exponent), the value is one correctly
  // rounded division of two exact doubles. That covers the times and most scores
  // of the pattern file, in one pass over the text.
  if (*p == '.') {
    const int before = digits;
    p = read_digits(p + 1, end, &mantissa, &digits);
    const int fraction = digits - before;
    if (p == end && digits <= 19 && fraction <= 22 && mantissa <= (UINT64_C(1) << 53)) {
      const double d = static_cast<double>(mantissa) / POW10[fraction];
      n.real = negative ? -d : d;
      return n;
    }
  }
  decimal_to_real(s, &n.real);
  return n;
}

namespace {

// Writes the unsigned integer `m` with a point before its last `places` digits.
char* write_fixed(char* p, uint64_t m, int places) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0 || n <= places);  // at least one digit before the point
  for (int i = n - 1; i >= places; --i) *p++ = digits[i];
  *p++ = '.';
  if (places == 0) *p++ = '0';
  for (int i = places - 1; i >= 0; --i) *p++ = digits[i];
  return p;
}

// The shortest text of a real in [1e-4, 1e15) that 15 significant digits
// express, without the general shortest-digits search: no two decimals of up to
// 15 significant digits read as the same double, so when the 15-digit rounding of
// `d` reads back as `d` (checked exactly, by the same division the reader's fast
// path makes), it is, with its trailing zeros dropped, the shortest text. The
// times and most scores of the pattern file are such reals. False for the others.
bool write_short_fixed(char** p, double d) {
  const double a = std::fabs(d);
  if (!(a >= 1e-4 && a < 1e15)) return false;
  // a lies in [10^e10, 10^(e10 + 1)); a wrong guess at a boundary only sends the
  // real to the general way (the check below fails) or gives one digit fewer.
  int e10 = 0;
  if (a >= 1.0) {
    while (e10 < 14 && a >= POW10[e10 + 1]) ++e10;
  } else {
    static const double TENTHS[] = {1e-1, 1e-2, 1e-3};
    e10 = -1;
    while (e10 > -4 && a < TENTHS[-e10 - 1]) --e10;
  }
  int places = 14 - e10;  // 15 significant digits
  const double scaled = std::round(a * POW10[places]);
  if (!(scaled < 1e15)) return false;
  uint64_t m = static_cast<uint64_t>(scaled);
  if (static_cast<double>(m) / POW10[places] != a) return false;
  while (places > 0 && m % 10 == 0) {
    m /= 10;
    --places;
  }
  if (d < 0) *(*p)++ = '-';
  *p = write_fixed(*p, m, places);
  return true;
}

}  // namespace

char* write_real(char* p, double d) {
  auto put = [&p](const char* text, std::size_t n) {
    std::memcpy(p, text, n);
    p += n;
  };
  if (std::isnan(d)) {
    put("NaN", 3);
    return p;
  }
  if (std::isinf(d)) {
    if (d > 0)
      put("Infinity", 8);
    else
      put("-Infinity", 9);
    return p;
  }
  if (write_short_fixed(&p, d)) return p;
  // Shortest round-trip digits, as d.ddde±XX.
  char sci[32];
  const char* const sci_end = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
  const char* e = sci_end - 1;
  while (*e != 'e') --e;
  int exp = 0;
  std::from_chars(e + 1 + (e[1] == '+'), sci_end, exp);
  if (exp < -4 || exp >= 16) {
    put(sci, static_cast<std::size_t>(sci_end - sci));
    return p;
  }
  const char* m = sci;
  if (*m == '-') *p++ = *m++;
  char digits[24];  // at most 17 significant digits
  std::size_t n = 0;
  digits[n++] = m[0];
  for (const char* q = m + 2; q < e; ++q) digits[n++] = *q;
  if (exp < 0) {
    put("0.", 2);
    for (int i = -exp - 1; i > 0; --i) *p++ = '0';
    put(digits, n);
    return p;
  }
  const std::size_t int_len = static_cast<std::size_t>(exp) + 1;
  if (n <= int_len) {
    put(digits, n);
    for (std::size_t i = n; i < int_len; ++i) *p++ = '0';
    put(".0", 2);
  } else {
    put(digits, int_len);
    *p++ = '.';
    put(digits + int_len, n - int_len);
  }
  return p;
}

}  // namespace orv
