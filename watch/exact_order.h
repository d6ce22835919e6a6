#pragma once
// The numbers of the pattern file ordered by their exact values, as python3
// orders ints and floats: 2**53 + 1 is above the float 2.0**53, although
// converting it to a double would make the two equal.

#include <cstdint>
#include <string>

#include "watch/json_value.h"

namespace orv {

// A number of the file as it can be ordered exactly: an integer of 64 bits (a
// boolean counts as 1 or 0), a larger one by its decimal text, or a real.
struct ExactNumber {
  enum class Kind : uint8_t { Int, Big, Real };
  Kind kind = Kind::Int;
  int64_t integer = 0;
  double real = 0.0;
  const std::string* big = nullptr;  // "-" and digits, owned by the value read
};

// The number `v` holds; false when it holds none (null, a text, a list, an
// object). A big integer's text stays owned by `v`.
bool exact_number(const JsonValue& v, ExactNumber* out);

// Below zero, zero or above zero as `a` is below, equal to or above `b` by exact
// value. NaN, which python orders against nothing, comes before every number
// here and equals itself, so that sorting by this is a strict weak order.
int compare_exact(const ExactNumber& a, const ExactNumber& b);

}  // namespace orv
