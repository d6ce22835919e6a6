#include "watch/json_reader.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <vector>

#include "watch/json_number.h"
#include "watch/memory_release.h"

namespace orv {
namespace {

// The offset of the first byte that is not part of well-formed UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF), or npos. One pass over
// the whole text, sixteen ASCII bytes at a time, so that
// scanning a text need not decode it.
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

// Keys of a pattern record ("hits", "score", "first", "last", "burst").
constexpr std::size_t RECORD_KEYS = 5;

// Bytes of text read between two hand-backs of its pages to the system. A text
// of this size or less is never touched; of a big one (a store grown to hundreds
// of MB) the part already read goes back as the values are built, so that the
// load's peak is about the values alone, not the values and the whole text.
constexpr std::size_t RELEASE_STEP = std::size_t{8} << 20;

// One pass over the text: checks the grammar and builds the values as it goes,
// with a stack of open containers instead of recursion. Texts are decoded in
// place (a decoded text is never longer than its escaped form), so keys are
// views into the buffer until their values are stored. The text must be valid
// UTF-8 (invalid_utf8_at) and end in the NUL that std::string keeps after it;
// scanning stops at that NUL, which no token may hold. The text is the reader's
// own: what lies behind it and behind every key still waiting for its value is
// never read again, and goes back to the system (release_read_text).
class Reader {
 public:
  Reader(char* begin, char* end) : begin_(begin), p_(begin), end_(end), released_(begin) {}

  std::optional<JsonValue> parse(std::string* error);

 private:
  struct Open {
    JsonValue object;      // the object being filled; unused for a list
    std::string_view key;  // object: the key of the value to come
    std::size_t first;     // list: its first element in pending_
    bool is_array;
  };

  void skip_blanks() {
    while (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t') ++p_;
  }
  // Notes the first fault found; false, for returning at once.
  bool fail(const char* what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  bool literal(const char* word, std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  bool value(JsonValue* out);
  bool number(JsonValue* out);
  bool text(std::string_view* out);
  bool escape(char** out);
  bool hex4(unsigned* code);
  // Reads a key and its colon, with the blanks around them.
  bool key();
  void add(JsonValue&& v);
  void release_read_text();

  char* const begin_;
  char* p_;
  char* const end_;
  char* released_;                           // the text before it went back
  std::size_t next_release_ = RELEASE_STEP;  // offset of p_ for the next hand-back
  std::string error_;
  std::vector<Open> stack_;
  std::vector<JsonValue> pending_;  // elements of the open lists, innermost last
};

std::optional<JsonValue> Reader::parse(std::string* error) {
  auto failed = [&](const char* what = nullptr) -> std::optional<JsonValue> {
    if (what) fail(what);
    if (error) *error = error_ + " (at byte " + std::to_string(p_ - begin_) + ")";
    return std::nullopt;
  };
  skip_blanks();
  if (p_ == end_) return failed("the document is empty");
  for (;;) {
    JsonValue v;
    // A value, or the start of a container and its first member.
    if (*p_ == '{' || *p_ == '[') {
      if (stack_.size() >= static_cast<std::size_t>(JSON_MAX_DEPTH)) {
        error_ = "nesting deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels";
        return failed();
      }
      const bool is_array = *p_ == '[';
      ++p_;
      skip_blanks();
      if (is_array) {
        if (*p_ != ']') {
          stack_.push_back(Open{JsonValue(), {}, pending_.size(), true});
          continue;
        }
        ++p_;
        v = JsonValue(JsonArray());
      } else {
        if (*p_ != '}') {
          JsonObject o;
          // A pattern record has five keys: one allocation, of the right size, for it.
          o.reserve(RECORD_KEYS);
          stack_.push_back(Open{JsonValue(std::move(o)), {}, 0, false});
          if (!key()) return failed();
          continue;
        }
        ++p_;
        v = JsonValue(JsonObject());
      }
    } else if (!value(&v)) {
      return failed();
    }
    // The value is complete; store it, then close the containers it completes.
    for (;;) {
      if (stack_.empty()) {
        skip_blanks();
        if (p_ != end_) return failed("data after the value");
        return v;
      }
      add(std::move(v));
      if (static_cast<std::size_t>(p_ - begin_) >= next_release_) release_read_text();
      skip_blanks();
      Open& top = stack_.back();
      if (*p_ == ',') {
        ++p_;
        skip_blanks();
        if (!top.is_array && !key()) return failed();
        break;
      }
      if (top.is_array ? *p_ != ']' : *p_ != '}')
        return failed(top.is_array ? "expected ',' or ']'" : "expected ',' or '}'");
      ++p_;
      if (top.is_array) {
        // Elements wait on pending_ so that each list is allocated once, at its size.
        const auto first = pending_.begin() + static_cast<std::ptrdiff_t>(top.first);
        JsonArray a(std::make_move_iterator(first), std::make_move_iterator(pending_.end()));
        pending_.erase(first, pending_.end());
        v = JsonValue(std::move(a));
      } else {
        v = std::move(top.object);
      }
      stack_.pop_back();
    }
  }
}

void Reader::add(JsonValue&& v) {
  Open& top = stack_.back();
  if (top.is_array)
    pending_.push_back(std::move(v));
  else
    top.object.as_object().put(top.key, std::move(v));
}

void Reader::release_read_text() {
  // Texts are copied into their values as soon as they are read; only the keys
  // of the open objects still point into the text.
  char* keep = p_;
  for (const Open& open : stack_)
    if (!open.is_array && open.key.data() && open.key.data() < keep)
      keep = const_cast<char*>(open.key.data());
  if (keep > released_) {
    release_pages(released_, keep);
    released_ = keep;
  }
  next_release_ = static_cast<std::size_t>(p_ - begin_) + RELEASE_STEP;
}

bool Reader::key() {
  if (*p_ != '"') return fail("expected a key in double quotes");
  if (!text(&stack_.back().key)) return false;
  skip_blanks();
  if (*p_ != ':') return fail("expected ':' after a key");
  ++p_;
  skip_blanks();
  return true;
}

// Any value but a non-empty container.
bool Reader::value(JsonValue* out) {
  switch (*p_) {
    case '"': {
      std::string_view s;
      if (!text(&s)) return false;
      *out = JsonValue(std::string(s));
      return true;
    }
    case 'n':
      if (!literal("null", 4)) break;
      *out = JsonValue();
      return true;
    case 't':
      if (!literal("true", 4)) break;
      *out = JsonValue(true);
      return true;
    case 'f':
      if (!literal("false", 5)) break;
      *out = JsonValue(false);
      return true;
    case 'N':
      if (!literal("NaN", 3)) break;
      *out = JsonValue(std::numeric_limits<double>::quiet_NaN());
      return true;
    case 'I':
      if (!literal("Infinity", 8)) break;
      *out = JsonValue(std::numeric_limits<double>::infinity());
      return true;
    default: return number(out);
  }
  return fail("invalid value");
}

bool Reader::number(JsonValue* out) {
  // python3 reads "-Infinity" but neither "-NaN" nor "Inf".
  if (*p_ == '-' && p_[1] == 'I') {
    ++p_;
    if (!literal("Infinity", 8)) return fail("invalid value");
    *out = JsonValue(-std::numeric_limits<double>::infinity());
    return true;
  }
  JsonNumber n;
  const char* const start = p_;
  const char* const after = read_json_number(p_, end_, &n);
  if (!after) return fail("invalid value");
  p_ = const_cast<char*>(after);
  if (n.is_real)
    *out = JsonValue(n.real);
  else if (n.is_big) {
    if (static_cast<std::size_t>(after - start) - (*start == '-') > JSON_MAX_INT_DIGITS)
      return fail("integer of more than 4300 digits");
    *out = JsonValue(BigInt{std::string(start, after)});
  } else
    *out = JsonValue(n.integer);
  return true;
}

// The text at p_ (at its opening quote), decoded in place.
bool Reader::text(std::string_view* out) {
  char* const start = ++p_;
  // Plain bytes up to the closing quote need no copying.
  char* p = start;
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) break;
    ++p;
  }
  char* o = p;
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') break;
    if (c == '\\') {
      p_ = p;
      if (!escape(&o)) return false;
      p = p_;
    } else if (c < 0x20) {
      p_ = p;
      return fail(p == end_ ? "unterminated text" : "raw control character in a text");
    } else {
      *o++ = static_cast<char>(c);
      ++p;
    }
  }
  p_ = p + 1;
  *out = std::string_view(start, static_cast<std::size_t>(o - start));
  return true;
}

bool Reader::hex4(unsigned* code) {
  unsigned v = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = p_[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return fail("invalid \\u escape");
    v = v * 16 + d;
  }
  p_ += 4;
  *code = v;
  return true;
}

// Decodes the escape at p_ (at its backslash) to `*out`.
bool Reader::escape(char** out) {
  char*& o = *out;
  const char c = p_[1];
  p_ += 2;
  switch (c) {
    case '"': *o++ = '"'; return true;
    case '\\': *o++ = '\\'; return true;
    case '/': *o++ = '/'; return true;
    case 'b': *o++ = '\b'; return true;
    case 'f': *o++ = '\f'; return true;
    case 'n': *o++ = '\n'; return true;
    case 'r': *o++ = '\r'; return true;
    case 't': *o++ = '\t'; return true;
    case 'u': break;
    default: p_ -= 2; return fail("invalid escape");
  }
  unsigned code;
  if (!hex4(&code)) return false;
  // A surrogate must come as a high and low pair; alone it could not be written
  // back as UTF-8.
  if (code >= 0xDC00 && code <= 0xDFFF) return fail("unpaired surrogate in a text");
  if (code >= 0xD800 && code <= 0xDBFF) {
    unsigned low;
    if (p_[0] != '\\' || p_[1] != 'u') return fail("unpaired surrogate in a text");
    p_ += 2;
    if (!hex4(&low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return fail("unpaired surrogate in a text");
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  auto byte = [&o](unsigned b) { *o++ = static_cast<char>(b); };
  if (code < 0x80) {
    byte(code);
  } else if (code < 0x800) {
    byte(0xC0 | code >> 6);
    byte(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    byte(0xE0 | code >> 12);
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  } else {
    byte(0xF0 | code >> 18);
    byte(0x80 | (code >> 12 & 0x3F));
    byte(0x80 | (code >> 6 & 0x3F));
    byte(0x80 | (code & 0x3F));
  }
  return true;
}

}  // namespace

std::optional<JsonValue> parse_json(std::string text, std::string* error) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    if (error) *error = "byte-order mark at the start";
    return std::nullopt;
  }
  if (std::size_t bad = invalid_utf8_at(text); bad != std::string::npos) {
    if (error) *error = "invalid UTF-8 (at byte " + std::to_string(bad) + ")";
    return std::nullopt;
  }
  return Reader(&text[0], &text[0] + text.size()).parse(error);
}

}  // namespace orv
