#pragma once
// Reads the pattern file's JSON dialect: standard JSON plus NaN, Infinity and
// -Infinity, as python3's json module reads it.
//
// A reader of its own: JSON libraries differ from this dialect in NaN and
// Infinity, 1e309 (infinity), duplicate keys' order and exact big integers.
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
