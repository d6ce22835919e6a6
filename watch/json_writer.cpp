#include "watch/json_writer.h"

#include <charconv>

#include "watch/json_number.h"

namespace orv {
namespace {

void write_text(const std::string& s, std::string& out) {
  static const char HEX[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the stretch of bytes copied as they are
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += HEX[c >> 4];
        out += HEX[c & 15];
    }
  }
  out.append(s, run, std::string::npos);
  out += '"';
}

}  // namespace

void write_json(const JsonValue& v, std::string& out) {
  switch (v.kind()) {
    case JsonValue::Kind::Null: out += "null"; return;
    case JsonValue::Kind::Bool: out += v.as_bool() ? "true" : "false"; return;
    case JsonValue::Kind::Int: {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, v.as_int());
      out.append(buf, r.ptr);
      return;
    }
    case JsonValue::Kind::BigInt: out += v.as_big_int().digits; return;
    case JsonValue::Kind::Real: append_real(out, v.as_real()); return;
    case JsonValue::Kind::String: write_text(v.as_string(), out); return;
    case JsonValue::Kind::Array: {
      out += '[';
      bool first = true;
      for (const JsonValue& e : v.as_array()) {
        if (!first) out += ", ";
        first = false;
        write_json(e, out);
      }
      out += ']';
      return;
    }
    case JsonValue::Kind::Object: write_json(v.as_object(), out); return;
  }
}

void write_json(const JsonObject& o, std::string& out) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : o) {
    if (!first) out += ", ";
    first = false;
    write_text(key, out);
    out += ": ";
    write_json(value, out);
  }
  out += '}';
}

std::string to_json(const JsonValue& v) {
  std::string out;
  write_json(v, out);
  return out;
}

}  // namespace orv
