#pragma once
// Reads the pattern file's JSON dialect: standard JSON plus NaN, Infinity and
// -Infinity, as python3's json module reads it.
//
// A document is rejected (with an error text, never a crash or an exception)
// when it starts with a byte-order mark, is empty, has data after its value, holds
// raw control characters or invalid UTF-8 in a text, spells infinity "Inf", holds
// an unpaired surrogate escape (it could not be written back as UTF-8), or nests
// deeper than JSON_MAX_DEPTH. Of a key that occurs twice in one object the last
// value wins, at the place of the first. Numbers with a fraction or an exponent
// are reals, the others integers.

#include <optional>
#include <string>

#include "watch/json_value.h"

namespace orv {

// Deepest nesting of arrays and objects accepted. python3 gives up just below
// 1000 levels (its recursion limit), so every file it reads is read here too,
// while a hostile file cannot make the document's destruction or writing (both
// recursive) run out of stack.
inline constexpr int JSON_MAX_DEPTH = 1000;

// The document in `text`, or nothing with `error` set.
std::optional<JsonValue> parse_json(std::string text, std::string* error);

}  // namespace orv
