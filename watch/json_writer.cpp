#include "watch/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "watch/json_number.h"

namespace orv {
namespace {

// Appends to a string through a cursor: room is made once per token, and the
// bytes are stored directly instead of by one append call per piece.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out), used_(out.size()) {}
  ~Sink() { out_.resize(used_); }

  // A pointer to `n` writable bytes; commit() says how many were written.
  char* room(std::size_t n) {
    if (used_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, used_ + n + 4096));
    return &out_[used_];
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - out_.data()); }
  void put(const char* text, std::size_t n) {
    char* p = room(n);
    std::memcpy(p, text, n);
    commit(p + n);
  }

 private:
  std::string& out_;
  std::size_t used_;
};

// The two-character escapes; the other control characters are written \u00XX.
char short_escape(unsigned char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\f': return 'f';
    case '\r': return 'r';
    default: return 0;
  }
}

void write_text(const std::string& s, Sink& out) {
  static const char HEX[] = "0123456789abcdef";
  char* p = out.room(2 + 6 * s.size());
  *p++ = '"';
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != '"' && c != '\\') {
      *p++ = ch;
    } else if (char e = short_escape(c)) {
      *p++ = '\\';
      *p++ = e;
    } else {
      std::memcpy(p, "\\u00", 4);
      p[4] = HEX[c >> 4];
      p[5] = HEX[c & 15];
      p += 6;
    }
  }
  *p++ = '"';
  out.commit(p);
}

void write_value(const JsonValue& v, Sink& out);

void write_object(const JsonObject& o, Sink& out) {
  out.put("{", 1);
  bool first = true;
  for (const auto& [key, value] : o) {
    if (!first) out.put(", ", 2);
    first = false;
    write_text(key, out);
    out.put(": ", 2);
    write_value(value, out);
  }
  out.put("}", 1);
}

void write_value(const JsonValue& v, Sink& out) {
  switch (v.kind()) {
    case JsonValue::Kind::Null: out.put("null", 4); return;
    case JsonValue::Kind::Bool:
      if (v.as_bool())
        out.put("true", 4);
      else
        out.put("false", 5);
      return;
    case JsonValue::Kind::Int: {
      char* p = out.room(24);
      out.commit(std::to_chars(p, p + 24, v.as_int()).ptr);
      return;
    }
    case JsonValue::Kind::BigInt: {
      const std::string& d = v.as_big_int().digits;
      out.put(d.data(), d.size());
      return;
    }
    case JsonValue::Kind::Real: out.commit(write_real(out.room(REAL_TEXT_MAX), v.as_real())); return;
    case JsonValue::Kind::String: write_text(v.as_string(), out); return;
    case JsonValue::Kind::Array: {
      out.put("[", 1);
      bool first = true;
      for (const JsonValue& e : v.as_array()) {
        if (!first) out.put(", ", 2);
        first = false;
        write_value(e, out);
      }
      out.put("]", 1);
      return;
    }
    case JsonValue::Kind::Object: write_object(v.as_object(), out); return;
  }
}

}  // namespace

void write_json(const JsonValue& v, std::string& out) {
  Sink sink(out);
  write_value(v, sink);
}

void write_json(const JsonObject& o, std::string& out) {
  Sink sink(out);
  write_object(o, sink);
}

std::string to_json(const JsonValue& v) {
  std::string out;
  write_json(v, out);
  return out;
}

}  // namespace orv
