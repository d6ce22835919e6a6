#include "watch/json_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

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

// 10^0 to 10^18, as integers.
struct Pow10Int {
  uint64_t value[19];
  constexpr Pow10Int() : value() {
    value[0] = 1;
    for (int i = 1; i < 19; ++i) value[i] = value[i - 1] * 10;
  }
};
constexpr Pow10Int POW10_INT;

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool LITTLE_ENDIAN_LOADS = false;
#else
constexpr bool LITTLE_ENDIAN_LOADS = true;  // x86-64 and ARM64, also under MSVC
#endif

// The index of the lowest set bit of `x` (not zero).
inline int lowest_bit(uint64_t x) {
#if defined(_MSC_VER) && !defined(__clang__)
  unsigned long i;
  _BitScanForward64(&i, x);
  return static_cast<int>(i);
#else
  return __builtin_ctzll(x);
#endif
}

// The run of digits that starts the eight bytes at `p`, read at once (the SWAR
// method of fast_float and simdjson, with the run's length found by a mask
// instead of a branch per digit): returns its length, 0 to 8, with its value in
// `*value`. The times in the pattern file have ten digits, a point and three
// more, and reading them a digit at a time is what loading the file would spend
// most of its time on.
inline int leading_digits(const char* p, uint64_t* value) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  const uint64_t x = v ^ 0x3030303030303030;  // a digit becomes its value, 0 to 9
  // The high bit of each byte that is no digit: one of 0x80 or above, or one that
  // adding 0x76 lifts past 0x7F (above 9). No byte carries into the next.
  const uint64_t not_digit =
      (((x & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | x) & 0x8080808080808080;
  const int n = not_digit ? lowest_bit(not_digit) >> 3 : 8;
  if (n == 0) {
    *value = 0;
    return 0;
  }
  // The n digits as the last of eight, with zeros before them, then combined in
  // pairs, fours, eights.
  uint64_t d = x << (8 * (8 - n));
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000FF000000FF) * 0x000F424000000064) +
       (((d >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
      32;
  *value = d;
  return n;
}

// Reads digits into `mantissa` while at most 19 have been read (so it cannot
// overflow); `count` counts them all. Note: works on copies of both, which stay
// in registers; through the references every digit would be a load and a store,
// since a char pointer may alias them.
inline const char* read_digits(const char* p, const char* end, uint64_t& mantissa, int& count) {
  uint64_t m = mantissa;
  int c = count;
  if (LITTLE_ENDIAN_LOADS) {
    while (end - p >= 8 && c <= 11) {
      uint64_t value = 0;
      const int n = leading_digits(p, &value);
      m = m * POW10_INT.value[n] + value;
      c += n;
      p += n;
      if (n < 8) {
        mantissa = m;
        count = c;
        return p;
      }
    }
  }
  for (; p < end; ++p) {
    const unsigned d = static_cast<unsigned>(*p - '0');
    if (d > 9) break;
    if (++c <= 19) m = m * 10 + d;
  }
  mantissa = m;
  count = c;
  return p;
}

}  // namespace

bool decimal_to_real(std::string_view s, double* out) {
  bool negative = !s.empty() && s[0] == '-';
  std::string_view body = s;
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);
  // from_chars would also take "inf" and "nan"; only digit forms are decimal reals.
  if (body.empty() ||
      !(is_digit(body[0]) || (body[0] == '.' && body.size() > 1 && is_digit(body[1]))))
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

const char* read_json_number(const char* p, const char* end, JsonNumber* out) {
  JsonNumber n;
  const char* const start = p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const lead = p;
  uint64_t mantissa = 0;
  int digits = 0;
  p = read_digits(p, end, mantissa, digits);
  // At least one digit, and no leading zero before another digit.
  if (digits == 0 || (*lead == '0' && digits > 1)) return nullptr;
  const bool fraction_mark = p < end && *p == '.';
  if (!fraction_mark && !(p < end && (*p == 'e' || *p == 'E'))) {
    if (digits <= 18) {
      n.integer = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
    } else {
      auto r = std::from_chars(start, p, n.integer);
      n.is_big = r.ec != std::errc();
    }
    *out = n;
    return p;
  }
  n.is_real = true;
  int fraction = 0;
  if (fraction_mark) {
    const int before = digits;
    p = read_digits(p + 1, end, mantissa, digits);
    fraction = digits - before;
    if (fraction == 0) return nullptr;
  }
  bool exponent = false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    exponent = true;
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const char* const first = p;
    while (p < end && is_digit(*p)) ++p;
    if (p == first) return nullptr;
  }
  // Clinger's fast path: when the digits make an integer of at most 2^53 and at
  // most 22 of them follow the point (no exponent), the value is one correctly
  // rounded division of two exact doubles. That covers the times and most scores
  // of the pattern file, in the one pass that also checks the grammar.
  if (!exponent && digits <= 19 && fraction <= 22 && mantissa <= (UINT64_C(1) << 53)) {
    const double d = static_cast<double>(mantissa) / POW10[fraction];
    n.real = negative ? -d : d;
  } else {
    decimal_to_real(std::string_view(start, static_cast<std::size_t>(p - start)), &n.real);
  }
  *out = n;
  return p;
}

namespace {

// "00", "01", ... "99": the digits of a number are written two at a time.
struct DigitPairs {
  char text[200];
  constexpr DigitPairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs DIGIT_PAIRS;

// Writes `m` (below 10^9) as exactly `n` digits, with leading zeros where it has
// fewer. 32-bit arithmetic: cheaper than 64-bit for every pair.
void write_digits32(char* p, uint32_t m, int n) {
  char* q = p + n;
  for (; n >= 2; n -= 2) {
    q -= 2;
    std::memcpy(q, &DIGIT_PAIRS.text[(m % 100) * 2], 2);
    m /= 100;
  }
  if (n == 1) *--q = static_cast<char>('0' + m % 10);
}

// Writes `m` (below 10^18) as exactly `n` digits, with leading zeros where it has fewer.
void write_digits(char* p, uint64_t m, int n) {
  if (n > 9) {
    write_digits(p, m / 100000000, n - 8);
    write_digits32(p + n - 8, static_cast<uint32_t>(m % 100000000), 8);
  } else {
    write_digits32(p, static_cast<uint32_t>(m), n);
  }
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
  // a lies in [10^e10, 10^(e10 + 1)). From 1 up, e10 is floor(e2 * log10(2)) for
  // a's binary exponent e2, or one more (1233 / 4096 is log10(2) closely enough
  // for e2 below 50). Never too large, so m below has 15 digits; one too small
  // would only send the real to the general way (x reaches 1e15).
  int e10 = 0;
  if (a >= 1.0) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    const int e2 = static_cast<int>(bits >> 52) - 1023;
    e10 = (e2 * 1233) >> 12;
    if (a >= POW10[e10 + 1]) ++e10;
  } else {
    static const double TENTHS[] = {1e-1, 1e-2, 1e-3};
    e10 = -1;
    while (e10 > -4 && a < TENTHS[-e10 - 1]) --e10;
  }
  int places = 14 - e10;  // 15 significant digits
  // Rounded half up, without a call to round(): x is at least 10^14, so x - m is exact.
  const double x = a * POW10[places];
  if (!(x < 1e15)) return false;
  uint64_t m = static_cast<uint64_t>(x);
  if (x - static_cast<double>(m) >= 0.5) ++m;
  if (m >= POW10_INT.value[15]) return false;
  if (static_cast<double>(m) / POW10[places] != a) return false;

  // m = whole * 10^places + fraction, without dividing: the whole part is a's
  // (exact in a double this small), or one more when rounding carried into it.
  const uint64_t scale = POW10_INT.value[places];
  uint64_t whole = e10 >= 0 ? static_cast<uint64_t>(a) : 0;
  uint64_t fraction = m - whole * scale;
  if (fraction >= scale) {
    ++whole;
    fraction -= scale;
  }
  // m below 10^15 keeps a carry from giving the whole part another digit.
  const int whole_digits = e10 < 0 ? 1 : e10 + 1;
  // Trailing zeros of the fraction, at most 14 (a zero fraction is written ".0"),
  // dropped 8, 4, 2 and 1 at a time.
  if (fraction == 0) {
    places = 0;
  } else {
    auto drop = [&](int count, uint32_t power) {
      if (fraction % power == 0) {
        fraction /= power;
        places -= count;
      }
    };
    drop(8, 100000000);
    drop(4, 10000);
    drop(2, 100);
    drop(1, 10);
  }

  char* out = *p;
  if (d < 0) *out++ = '-';
  write_digits(out, whole, whole_digits);
  out += whole_digits;
  *out++ = '.';
  if (places == 0) {
    *out++ = '0';
  } else {
    write_digits(out, fraction, places);
    out += places;
  }
  *p = out;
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
  const char* const sci_end =
      std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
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
