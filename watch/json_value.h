#pragma once
// The in-memory form of a JSON document as the pattern store keeps it.
//
// Integers and reals are different kinds, as in the file: "hits": 3 stays an
// integer and "score": 3.0 stays a real when written back. Integers beyond 64 bits
// are kept as their decimal text so they are written back exactly. Reals may be
// NaN or infinite. Objects keep their members in insertion order and look keys up
// through a hash index once they grow past a few members, so a store of thousands
// of addresses costs O(1) per lookup.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orv {

class JsonValue;

// An object: members in insertion order, each key once.
class JsonObject {
 public:
  using Member = std::pair<std::string, JsonValue>;

  JsonObject();
  JsonObject(const JsonObject& other);
  JsonObject(JsonObject&& other) noexcept;
  JsonObject& operator=(const JsonObject& other);
  JsonObject& operator=(JsonObject&& other) noexcept;
  ~JsonObject();

  std::size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }

  // The member's index, or npos.
  std::size_t index_of(const std::string& key) const;
  JsonValue* find(const std::string& key);
  const JsonValue* find(const std::string& key) const;

  // Replaces the value of `key` where it stands, or appends the member at the end.
  JsonValue& set(const std::string& key, JsonValue value);
  // Gives `key` the value `value`: in place when it is there, else appended.
  JsonValue& put(std::string_view key, JsonValue&& value);

  Member& at(std::size_t i) { return members_[i]; }
  const Member& at(std::size_t i) const { return members_[i]; }
  std::vector<Member>::const_iterator begin() const { return members_.begin(); }
  std::vector<Member>::const_iterator end() const { return members_.end(); }

  // Removes the members whose flag is set; the others keep their order.
  void erase_flagged(const std::vector<bool>& remove);

  void reserve(std::size_t n) { members_.reserve(n); }

  bool operator==(const JsonObject& other) const;
  bool operator!=(const JsonObject& other) const { return !(*this == other); }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  // Up to this many members a linear search beats hashing the key.
  static constexpr std::size_t LINEAR_MAX = 8;

 private:
  void rebuild_index();
  void index_member(std::size_t i);
  // Where `key` is, or npos with `*free_slot` set to where it would go in index_.
  std::size_t locate(std::string_view key, std::size_t* free_slot) const;

  std::vector<Member> members_;
  // Key -> position in members_, made only above LINEAR_MAX members: an open
  // addressing table of positions + 1 (0 is a free slot), at most half full, its
  // size - 1 (a mask) in element 0. No allocation per key, and a pointer keeps
  // small objects small.
  std::unique_ptr<uint32_t[]> index_;
};

// An integer beyond the 64-bit range, as its decimal text ("-" and digits).
struct BigInt {
  std::string digits;
  bool operator==(const BigInt& o) const { return digits == o.digits; }
};

using JsonArray = std::vector<JsonValue>;

class JsonValue {
 public:
  enum class Kind { Null, Bool, Int, BigInt, Real, String, Array, Object };

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(bool b) : v_(b) {}
  JsonValue(int i) : v_(static_cast<int64_t>(i)) {}
  JsonValue(int64_t i) : v_(i) {}
  JsonValue(BigInt b) : v_(std::move(b)) {}
  JsonValue(double d) : v_(d) {}
  JsonValue(std::string s) : v_(std::move(s)) {}
  JsonValue(const char* s) : v_(std::string(s)) {}
  JsonValue(JsonArray a) : v_(std::move(a)) {}
  JsonValue(JsonObject o) : v_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_int() const { return kind() == Kind::Int; }
  bool is_big_int() const { return kind() == Kind::BigInt; }
  bool is_real() const { return kind() == Kind::Real; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_object() const { return kind() == Kind::Object; }

  bool as_bool() const { return std::get<bool>(v_); }
  int64_t as_int() const { return std::get<int64_t>(v_); }
  const BigInt& as_big_int() const { return std::get<BigInt>(v_); }
  double as_real() const { return std::get<double>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const JsonArray& as_array() const { return std::get<JsonArray>(v_); }
  JsonArray& as_array() { return std::get<JsonArray>(v_); }
  const JsonObject& as_object() const { return std::get<JsonObject>(v_); }
  JsonObject& as_object() { return std::get<JsonObject>(v_); }

  // Python's truth test: null, false, 0, 0.0, "", [] and {} are false-like (NaN is not).
  bool falsy() const;

  // Same kind and value; reals compare by their bits, so NaN equals NaN and
  // -0.0 differs from 0.0 (what matters when checking a file round trip).
  bool operator==(const JsonValue& o) const;
  bool operator!=(const JsonValue& o) const { return !(*this == o); }

 private:
  std::variant<std::monostate, bool, int64_t, BigInt, double, std::string, JsonArray, JsonObject>
      v_;
};

}  // namespace orv
