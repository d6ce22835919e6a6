#pragma once
// Writes a JsonValue in exactly the bytes python3's
// json.dumps(obj, ensure_ascii=False) gives: one line, ", " between items and
// ": " after keys, non-ASCII text as itself, control characters escaped, reals in
// repr() form, NaN/Infinity/-Infinity as words, integers in decimal.

#include <string>

#include "watch/json_value.h"

namespace orv {

// Appends the document to `out`.
void write_json(const JsonValue& v, std::string& out);
void write_json(const JsonObject& o, std::string& out);

std::string to_json(const JsonValue& v);

}  // namespace orv
