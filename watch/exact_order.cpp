#include "watch/exact_order.h"

#include <charconv>
#include <cmath>

namespace orv {
namespace {

int sign_of(bool below, bool above) { return below ? -1 : above ? 1 : 0; }

// 2^63, the first double beyond the 64-bit integers.
constexpr double TWO_63 = 9223372036854775808.0;

int compare_int_real(int64_t i, double r) {
  if (r >= TWO_63) return -1;
  if (r < -TWO_63) return 1;
  // Every double of this range splits exactly into a 64-bit whole part and a
  // fraction.
  const double whole = std::trunc(r);
  const int64_t w = static_cast<int64_t>(whole);
  if (i != w) return sign_of(i<w, i> w);
  const double fraction = r - whole;
  return sign_of(fraction > 0, fraction < 0);
}

// Two decimal integer texts ("-" and digits, no leading zeros).
int compare_decimal(const std::string& a, const std::string& b) {
  const bool an = !a.empty() && a[0] == '-', bn = !b.empty() && b[0] == '-';
  if (an != bn) return an ? -1 : 1;
  // Without leading zeros the longer text is the larger magnitude.
  int c = a.size() != b.size() ? sign_of(a.size() < b.size(), a.size() > b.size()) : a.compare(b);
  c = sign_of(c<0, c> 0);
  return an ? -c : c;
}

// `big` lies outside the 64-bit range, so against a finite real below 2^63 in
// magnitude its sign decides; a larger real is a whole number, compared by its
// exact digits.
int compare_big_real(const std::string& big, double r) {
  const bool negative = !big.empty() && big[0] == '-';
  if (std::isinf(r)) return r > 0 ? -1 : 1;
  if (std::fabs(r) < TWO_63) return negative ? -1 : 1;
  char digits[400];  // the largest double has 309 digits
  const auto end = std::to_chars(digits, digits + sizeof digits, r, std::chars_format::fixed, 0);
  return compare_decimal(big, std::string(digits, end.ptr));
}

}  // namespace

bool exact_number(const JsonValue& v, ExactNumber* out) {
  *out = ExactNumber();
  switch (v.kind()) {
    case JsonValue::Kind::Int: out->integer = v.as_int(); return true;
    case JsonValue::Kind::Bool: out->integer = v.as_bool() ? 1 : 0; return true;
    case JsonValue::Kind::Real:
      out->kind = ExactNumber::Kind::Real;
      out->real = v.as_real();
      return true;
    case JsonValue::Kind::BigInt:
      out->kind = ExactNumber::Kind::Big;
      out->big = &v.as_big_int().digits;
      return true;
    default: return false;
  }
}

int compare_exact(const ExactNumber& a, const ExactNumber& b) {
  using Kind = ExactNumber::Kind;
  const bool a_nan = a.kind == Kind::Real && std::isnan(a.real);
  const bool b_nan = b.kind == Kind::Real && std::isnan(b.real);
  if (a_nan || b_nan) return sign_of(a_nan && !b_nan, b_nan && !a_nan);
  switch (a.kind) {
    case Kind::Real:
      switch (b.kind) {
        case Kind::Real: return sign_of(a.real<b.real, a.real> b.real);
        case Kind::Int: return -compare_int_real(b.integer, a.real);
        case Kind::Big: return -compare_big_real(*b.big, a.real);
      }
      break;
    case Kind::Int:
      switch (b.kind) {
        case Kind::Int: return sign_of(a.integer<b.integer, a.integer> b.integer);
        case Kind::Real: return compare_int_real(a.integer, b.real);
        case Kind::Big: return (*b.big)[0] == '-' ? 1 : -1;
      }
      break;
    case Kind::Big:
      switch (b.kind) {
        case Kind::Big: return compare_decimal(*a.big, *b.big);
        case Kind::Real: return compare_big_real(*a.big, b.real);
        case Kind::Int: return (*a.big)[0] == '-' ? -1 : 1;
      }
      break;
  }
  return 0;
}

}  // namespace orv
