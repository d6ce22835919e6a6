#include "watch/json_reader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

#include "watch/json_number.h"

namespace orv {
namespace {

// Keys of a pattern record ("hits", "score", "first", "last", "burst").
constexpr std::size_t RECORD_KEYS = 5;

// Builds JsonValues from RapidJSON's events on a stack of open containers.
class TreeBuilder {
 public:
  std::optional<JsonValue> root;
  std::string error;  // set when a handler refuses what it sees

  bool Null() { return add(JsonValue()); }
  bool Bool(bool b) { return add(JsonValue(b)); }
  // Numbers arrive as their text (kParseNumbersAsStringsFlag) so that integers of
  // any size and every real are converted exactly; see add_number.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(int64_t) { return false; }
  bool Uint64(uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
    return add_number(std::string_view(s, n));
  }
  bool String(const char* s, rapidjson::SizeType n, bool) {
    if (!check_text(s, n)) return false;
    return add(JsonValue(std::string(s, n)));
  }
  bool Key(const char* s, rapidjson::SizeType n, bool) {
    if (!check_text(s, n)) return false;
    // In place, the key stays where RapidJSON decoded it until its value is done.
    stack_.back().key = std::string_view(s, n);
    return true;
  }
  bool StartObject() {
    if (!deeper()) return false;
    JsonObject o;
    // A pattern record has five keys: one allocation, of the right size, for it.
    o.reserve(RECORD_KEYS);
    stack_.push_back(Open{JsonValue(std::move(o)), {}, 0, false});
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    JsonValue v = std::move(stack_.back().object);
    stack_.pop_back();
    return add(std::move(v));
  }
  bool StartArray() {
    if (!deeper()) return false;
    stack_.push_back(Open{JsonValue(), {}, pending_.size(), true});
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    // Elements wait on pending_ so that each list is allocated once, at its size.
    const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(stack_.back().first);
    JsonArray a(std::make_move_iterator(first), std::make_move_iterator(pending_.end()));
    pending_.erase(first, pending_.end());
    stack_.pop_back();
    return add(JsonValue(std::move(a)));
  }

 private:
  struct Open {
    JsonValue object;      // the object being filled; unused for a list
    std::string_view key;  // object: the key of the value to come
    std::size_t first;     // list: its first element in pending_
    bool is_array;
  };

  bool add(JsonValue&& v) {
    if (stack_.empty()) {
      root = std::move(v);
    } else if (stack_.back().is_array) {
      pending_.push_back(std::move(v));
    } else {
      Open& top = stack_.back();
      top.object.as_object().put(top.key, std::move(v));
    }
    return true;
  }

  bool deeper() {
    if (stack_.size() < static_cast<std::size_t>(JSON_MAX_DEPTH)) return true;
    error = "nesting deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels";
    return false;
  }

  bool add_number(std::string_view s) {
    const bool negative = s[0] == '-';
    const char lead = s[negative ? 1 : 0];
    if (lead == 'N' || lead == 'I') {
      if (s == "NaN") return add(JsonValue(std::numeric_limits<double>::quiet_NaN()));
      if (s == "Infinity") return add(JsonValue(std::numeric_limits<double>::infinity()));
      if (s == "-Infinity") return add(JsonValue(-std::numeric_limits<double>::infinity()));
      // RapidJSON also lets "Inf", "-Inf" and "-NaN" through.
      error = "invalid number '" + std::string(s) + "'";
      return false;
    }
    const JsonNumber n = read_json_number(s);
    if (n.is_real) return add(JsonValue(n.real));
    if (n.is_big) return add(JsonValue(BigInt{std::string(s)}));
    return add(JsonValue(n.integer));
  }

  // Texts are valid UTF-8 already (invalid_utf8_at), but an escaped
  // lone surrogate (\ud800 without its partner) decodes to bytes that are not.
  bool check_text(const char* s, rapidjson::SizeType n) {
    // A loop, not memchr: texts here are a few bytes long.
    for (rapidjson::SizeType i = 0; i + 1 < n; ++i) {
      if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) {
        error = "unpaired surrogate in a text";
        return false;
      }
    }
    return true;
  }

  std::vector<Open> stack_;
  std::vector<JsonValue> pending_;  // elements of the open lists, innermost last
};

// The offset of the first byte that is not part of well-formed UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF), or npos. One pass over
// the whole text, sixteen ASCII bytes at a time, instead of RapidJSON's check per
// character of every text (kParseValidateEncodingFlag), which would also turn
// off its fast scanning of texts.
std::size_t invalid_utf8_at(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 16 <= n) {
      uint64_t a, b;
      std::memcpy(&a, p + i, 8);
      std::memcpy(&b, p + i + 8, 8);
      if (((a | b) & 0x8080808080808080) == 0) {
        i += 16;
        continue;
      }
    }
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return i;
    }
    if (i + len > n || p[i + 1] < lo || p[i + 1] > hi) return i;
    for (std::size_t k = 2; k < len; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
    i += len;
  }
  return std::string::npos;
}

// NaN/Infinity as python writes them, no recursion; in place and numbers as
// text, so that neither texts nor numbers are copied before they are converted.
// kParseFullPrecisionFlag is moot with numbers as text (our conversion is exact)
// but says what is meant. UTF-8 is checked beforehand, see invalid_utf8_at.
constexpr unsigned PARSE_FLAGS = rapidjson::kParseNanAndInfFlag |
                                 rapidjson::kParseFullPrecisionFlag |
                                 rapidjson::kParseIterativeFlag |
                                 rapidjson::kParseInsituFlag |
                                 rapidjson::kParseNumbersAsStringsFlag;

}  // namespace

std::optional<JsonValue> parse_json(std::string text, std::string* error) {
  auto fail = [error](std::string msg) -> std::optional<JsonValue> {
    if (error) *error = std::move(msg);
    return std::nullopt;
  };
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return fail("byte-order mark at the start");
  if (std::size_t bad = invalid_utf8_at(text); bad != std::string::npos)
    return fail("invalid UTF-8 (at byte " + std::to_string(bad) + ")");
  const std::size_t size = text.size();
  // Note: RapidJSON's SSE2 scanning reads the aligned 16 bytes around the end of
  // the text, up to 15 bytes past its NUL; without room for them it reads past
  // the buffer (a file ending in a blank or inside a text shows it). Reading
  // hands over a buffer with room to spare, so this rarely copies.
  text.reserve(size + 16);
  TreeBuilder builder;
  rapidjson::Reader reader;
  rapidjson::InsituStringStream in(&text[0]);  // text[size] is the NUL that ends it
  rapidjson::ParseResult ok = reader.Parse<PARSE_FLAGS>(in, builder);
  if (!ok) {
    std::string msg = builder.error.empty() ? rapidjson::GetParseError_En(ok.Code())
                                            : builder.error;
    return fail(msg + " (at byte " + std::to_string(ok.Offset()) + ")");
  }
  // RapidJSON stops at a NUL byte as if the text ended there.
  if (in.Tell() != size)
    return fail("data after the value (at byte " + std::to_string(in.Tell()) + ")");
  return std::move(builder.root);
}

}  // namespace orv
