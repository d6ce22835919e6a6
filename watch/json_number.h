#pragma once
// Number texts of the pattern file: reading a decimal real the way python3's
// float() rounds it, and writing a real the way python3's repr() spells it.

#include <string>
#include <string_view>

namespace orv {

// The double nearest to a decimal text of digits with optional sign, fraction and
// exponent ("-1.5e+3", ".5", "7."). Values beyond the double range become
// infinite, values too small for it a zero of their sign, as in python3.
// Returns false when `s` is not such a text.
bool decimal_to_real(std::string_view s, double* out);

// For texts the JSON grammar has already checked.
double decimal_to_real(std::string_view s);

// Appends the shortest text that reads back as `d`: always with a fraction or an
// exponent ("0.0", "2.6", "1e-05", "1.5e+16"), exponent form below 1e-4 and from
// 1e16, "NaN", "Infinity", "-Infinity".
void append_real(std::string& out, double d);

}  // namespace orv
