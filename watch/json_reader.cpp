#include "watch/json_reader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "watch/json_number.h"

namespace orv {
namespace {

// Builds JsonValues from RapidJSON's events on a stack of open containers.
class TreeBuilder {
 public:
  std::optional<JsonValue> root;
  std::string error;  // set when a handler refuses what it sees

  bool Null() { return add(JsonValue()); }
  bool Bool(bool b) { return add(JsonValue(b)); }
  // Numbers arrive as their text (kParseNumbersAsStringsFlag) so that integers of
  // any size and every real can be converted exactly; see add_number.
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
    Open& top = stack_.back();
    std::string key(s, n);
    JsonObject& obj = top.value.as_object();
    top.slot = obj.index_of(key);
    if (top.slot == JsonObject::npos) {
      obj.set(key, JsonValue());
      top.slot = obj.size() - 1;
    }
    return true;
  }
  bool StartObject() { return open(JsonValue(JsonObject())); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(JsonValue(JsonArray())); }
  bool EndArray(rapidjson::SizeType) { return close(); }

 private:
  struct Open {
    JsonValue value;
    std::size_t slot = 0;  // member that the next value of an object fills
  };

  bool add(JsonValue v) {
    if (stack_.empty()) {
      root = std::move(v);
    } else if (stack_.back().value.is_array()) {
      stack_.back().value.as_array().push_back(std::move(v));
    } else {
      Open& top = stack_.back();
      top.value.as_object().at(top.slot).second = std::move(v);
    }
    return true;
  }

  bool open(JsonValue container) {
    if (stack_.size() >= static_cast<std::size_t>(JSON_MAX_DEPTH)) {
      error = "nesting deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels";
      return false;
    }
    stack_.push_back(Open{std::move(container)});
    return true;
  }

  bool close() {
    JsonValue v = std::move(stack_.back().value);
    stack_.pop_back();
    return add(std::move(v));
  }

  bool add_number(std::string_view s) {
    if (s == "NaN") return add(JsonValue(std::numeric_limits<double>::quiet_NaN()));
    if (s == "Infinity") return add(JsonValue(std::numeric_limits<double>::infinity()));
    if (s == "-Infinity") return add(JsonValue(-std::numeric_limits<double>::infinity()));
    if (s.find_first_of("NI") != std::string_view::npos) {
      error = "invalid number '" + std::string(s) + "'";
      return false;
    }
    if (s.find_first_of(".eE") != std::string_view::npos) return add(JsonValue(decimal_to_real(s)));
    int64_t i = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), i);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return add(JsonValue(i));
    return add(JsonValue(BigInt{std::string(s)}));
  }

  // Texts are valid UTF-8 already (kParseValidateEncodingFlag), but an escaped
  // lone surrogate (\ud800 without its partner) decodes to bytes that are not.
  bool check_text(const char* s, rapidjson::SizeType n) {
    const char* end = s + n;
    for (const char* p = s; (p = static_cast<const char*>(std::memchr(p, '\xED', end - p)));
         ++p) {
      if (p + 1 < end && static_cast<unsigned char>(p[1]) >= 0xA0) {
        error = "unpaired surrogate in a text";
        return false;
      }
    }
    return true;
  }

  std::vector<Open> stack_;
};

// The text as RapidJSON reads it, never beyond its end: there it reads NUL bytes,
// which end every token. Note: RapidJSON's own StringStream instead of this reads
// past the terminating NUL when a file ends inside a multi-byte UTF-8 sequence
// (the encoding check takes the whole sequence before judging it).
class BoundedStream {
 public:
  using Ch = char;
  BoundedStream(const char* begin, std::size_t size) : begin_(begin), p_(begin), end_(begin + size) {}
  Ch Peek() const { return p_ < end_ ? *p_ : '\0'; }
  Ch Take() { return p_ < end_ ? *p_++ : '\0'; }
  std::size_t Tell() const { return static_cast<std::size_t>(p_ - begin_); }
  // Writing is for in-place parsing, which this reader does not do.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  const char* begin_;
  const char* p_;
  const char* end_;
};

// NaN/Infinity as python writes them, numbers as text, no recursion, and invalid
// UTF-8 in texts rejected.
constexpr unsigned PARSE_FLAGS = rapidjson::kParseNanAndInfFlag |
                                 rapidjson::kParseFullPrecisionFlag |
                                 rapidjson::kParseIterativeFlag |
                                 rapidjson::kParseValidateEncodingFlag |
                                 rapidjson::kParseNumbersAsStringsFlag;

}  // namespace

std::optional<JsonValue> parse_json(const std::string& text, std::string* error) {
  auto fail = [error](std::string msg) -> std::optional<JsonValue> {
    if (error) *error = std::move(msg);
    return std::nullopt;
  };
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return fail("byte-order mark at the start");
  TreeBuilder builder;
  rapidjson::Reader reader;
  BoundedStream in(text.data(), text.size());
  rapidjson::ParseResult ok = reader.Parse<PARSE_FLAGS>(in, builder);
  if (!ok) {
    std::string msg = builder.error.empty() ? rapidjson::GetParseError_En(ok.Code())
                                            : builder.error;
    return fail(msg + " (at byte " + std::to_string(ok.Offset()) + ")");
  }
  // RapidJSON stops at a NUL byte (inside the text too) as if the text ended there.
  if (in.Tell() != text.size())
    return fail("data after the value (at byte " + std::to_string(in.Tell()) + ")");
  return std::move(builder.root);
}

}  // namespace orv
