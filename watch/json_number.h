#pragma once
// Number texts of the pattern file: reading a decimal real the way python3's
// float() rounds it, and writing a real the way python3's repr() spells it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The double nearest to a decimal text of digits with optional sign, fraction and
// exponent ("-1.5e+3", ".5", "7."). Values beyond the double range become
// infinite, values too small for it a zero of their sign, as in python3.
// Returns false when `s` is not such a text.
bool decimal_to_real(std::string_view s, double* out);

// The number of the JSON grammar that starts at `p` as the value it stands for:
// an integer when it has neither fraction nor exponent (`is_big` when beyond 64
// bits; its text then stands for itself), else a real. Returns the end of its
// text, or nullptr when none starts there ("01", "1.", "-", "2e").
struct JsonNumber {
  bool is_real = false;
  bool is_big = false;
  int64_t integer = 0;
  double real = 0.0;
};
const char* read_json_number(const char* p, const char* end, JsonNumber* out);

// Room write_real needs at most: "-0.0001" and 17 digits, or "-1.2345678901234567e-308".
inline constexpr std::size_t REAL_TEXT_MAX = 32;

// Writes at `p` the shortest text that reads back as `d`, always with a fraction
// or an exponent ("0.0", "2.6", "1e-05", "1.5e+16"), exponent form below 1e-4
// and from 1e16, "NaN", "Infinity", "-Infinity"; returns the end.
char* write_real(char* p, double d);

}  // namespace orv
