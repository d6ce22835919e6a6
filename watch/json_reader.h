#pragma once
// Reads the pattern file's JSON dialect: standard JSON plus NaN, Infinity and
// -Infinity, as python3's json module reads it.
//
// Note: our own reader instead of a library, because none of the three tried
// reads this dialect. Measured on the Debian 12 packages, with each library's
// most lenient settings:
// - RapidJSON 1.1 (kParseNanAndInfFlag, kParseFullPrecisionFlag) reads NaN and
//   the infinities but also Inf, -Inf and -NaN, which python refuses; keeps both
//   members of a duplicate key, and finds the first where python keeps the last;
//   refuses 1e309 ("number too big"), which python reads as infinity; and turns
//   an integer beyond 64 bits into a double (123456789012345678901234567890
//   comes back as 1.2345678901234568e29).
// - nlohmann-json 3.11 refuses NaN and Infinity altogether; its ordered_json
//   keeps the key order with the last duplicate at the first's place, as python
//   does (its plain json sorts the keys); refuses 1e309 (number overflow); and
//   turns a big integer into a double.
// - jsoncpp 1.9 (allowSpecialFloats) reads NaN and the infinities and refuses
//   Inf and -NaN, but sorts the keys of every object; refuses 1e309; and turns a
//   big integer into a double.
// So each would change or refuse files python reads and writes back unchanged;
// a library that takes this reader's place must pass tests/watch/json_test.cpp
// and the python oracle test first.
//
// A document is rejected (with an error text, never a crash or an exception)
// when it starts with a byte-order mark, is empty, has data after its value, holds
// raw control characters or invalid UTF-8 in a text, spells infinity "Inf", holds
// an unpaired surrogate escape (it could not be written back as UTF-8), holds an
// integer of more than JSON_MAX_INT_DIGITS digits, or nests deeper than
// JSON_MAX_DEPTH. Of a key that occurs twice in one object the last value wins,
// at the place of the first. Numbers with a fraction or an exponent are reals,
// the others integers.
//
// Deliberate differences from python 3.11 (Debian 12's python3) reading the
// file as UTF-8 with json.loads:
// - an unpaired surrogate escape, which python reads into a text it then cannot
//   write as UTF-8, is refused;
// - nesting of 996 to JSON_MAX_DEPTH levels is read, where python 3.11 gives up.

#include <cstddef>
#include <optional>
#include <string>

#include "watch/json_value.h"

namespace orv {

// Deepest nesting of arrays and objects accepted. Python 3.11 gives up just
// below 1000 levels (at 996, its recursion limit of 1000 less the frames
// json.loads runs in), so every file it reads is read here too, while a hostile
// file cannot make the document's destruction or writing (both recursive) run
// out of stack. Note: python 3.12 and later read far deeper nesting (their limit
// is the C stack's); such files are refused here.
inline constexpr int JSON_MAX_DEPTH = 1000;

// Most digits of an integer accepted: python3 (from 3.11 and the 2022 security
// releases before it) refuses to read a longer one ("Exceeds the limit (4300
// digits) for integer string conversion"), which also keeps a hostile file from
// filling the store with huge numbers. Reals have no such limit, in python or
// here.
inline constexpr std::size_t JSON_MAX_INT_DIGITS = 4300;

// The document in `text`, or nothing with `error` set.
std::optional<JsonValue> parse_json(std::string text, std::string* error);

}  // namespace orv
