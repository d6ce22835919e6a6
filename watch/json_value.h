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
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orv {

class JsonArray;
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
  std::size_t index_of(std::string_view key) const;
  JsonValue* find(std::string_view key);
  const JsonValue* find(std::string_view key) const;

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

// One value: sixteen bytes, a kind and either the scalar itself or the one owner
// of a text, list, object or big integer on the heap. Note: a hand-made union
// instead of std::variant because moving one (which building, trimming and
// re-sizing lists of thousands of times does all the time) is then two words and
// a kind, and a list of reals takes 16 bytes per element instead of 40.
class JsonValue {
 public:
  enum class Kind : uint8_t { Null, Bool, Int, BigInt, Real, String, Array, Object };

  JsonValue() noexcept : kind_(Kind::Null) { p_.int_ = 0; }
  JsonValue(std::nullptr_t) noexcept : JsonValue() {}
  JsonValue(bool b) noexcept : kind_(Kind::Bool) { p_.int_ = b; }
  JsonValue(int i) noexcept : kind_(Kind::Int) { p_.int_ = i; }
  JsonValue(int64_t i) noexcept : kind_(Kind::Int) { p_.int_ = i; }
  JsonValue(double d) noexcept : kind_(Kind::Real) { p_.real_ = d; }
  JsonValue(BigInt b) : kind_(Kind::BigInt) { p_.big_ = new BigInt(std::move(b)); }
  JsonValue(std::string s) : kind_(Kind::String) { p_.string_ = new std::string(std::move(s)); }
  JsonValue(const char* s) : kind_(Kind::String) { p_.string_ = new std::string(s); }
  JsonValue(JsonArray a);
  JsonValue(JsonObject o);

  JsonValue(const JsonValue& o);
  JsonValue(JsonValue&& o) noexcept : kind_(o.kind_), p_(o.p_) { o.kind_ = Kind::Null; }
  JsonValue& operator=(const JsonValue& o);
  JsonValue& operator=(JsonValue&& o) noexcept {
    if (this != &o) {
      if (owns_heap()) release();
      kind_ = o.kind_;
      p_ = o.p_;
      o.kind_ = Kind::Null;
    }
    return *this;
  }
  ~JsonValue() {
    if (owns_heap()) release();
  }

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }
  bool is_bool() const { return kind_ == Kind::Bool; }
  bool is_int() const { return kind_ == Kind::Int; }
  bool is_big_int() const { return kind_ == Kind::BigInt; }
  bool is_real() const { return kind_ == Kind::Real; }
  bool is_string() const { return kind_ == Kind::String; }
  bool is_array() const { return kind_ == Kind::Array; }
  bool is_object() const { return kind_ == Kind::Object; }

  // Each throws std::logic_error when the value is of another kind.
  bool as_bool() const { return expect(Kind::Bool), p_.int_ != 0; }
  int64_t as_int() const { return expect(Kind::Int), p_.int_; }
  const BigInt& as_big_int() const { return expect(Kind::BigInt), *p_.big_; }
  double as_real() const { return expect(Kind::Real), p_.real_; }
  const std::string& as_string() const { return expect(Kind::String), *p_.string_; }
  const JsonArray& as_array() const { return expect(Kind::Array), *p_.array_; }
  JsonArray& as_array() { return expect(Kind::Array), *p_.array_; }
  const JsonObject& as_object() const { return expect(Kind::Object), *p_.object_; }
  JsonObject& as_object() { return expect(Kind::Object), *p_.object_; }

  // Python's truth test: null, false, 0, 0.0, "", [] and {} are false-like (NaN is not).
  bool falsy() const;

  // Same kind and value; reals compare by their bits, so NaN equals NaN and
  // -0.0 differs from 0.0 (what matters when checking a file round trip).
  bool operator==(const JsonValue& o) const;
  bool operator!=(const JsonValue& o) const { return !(*this == o); }

 private:
  bool owns_heap() const { return kind_ == Kind::BigInt || kind_ >= Kind::String; }
  void expect(Kind k) const {
    if (kind_ != k) wrong_kind();
  }
  [[noreturn]] static void wrong_kind();
  // Frees what the value owns; leaves the kind as it is.
  void release() noexcept;

  // Trivial members only, so a value's payload is copied whole, whichever it holds.
  union Payload {
    int64_t int_;  // an integer, or a boolean as 1 or 0
    double real_;
    BigInt* big_;
    std::string* string_;
    JsonArray* array_;
    JsonObject* object_;
  };

  Kind kind_;
  Payload p_;
};

// A list: its elements in order.
//
// Note: a buffer with a movable front instead of a std::vector, because a burst
// list loses its oldest times at the front on nearly every sighting: dropping
// them (drop_front) moves nothing, and the room they leave is given back in one
// move once it is as large as what is left. Sizes are 32-bit so that the list
// stays as small as a std::vector (24 bytes), for there is one per record.
//
// It also knows whether its elements are reals in ascending order, none of them
// NaN (what the store's own burst lists always are), so that a sighting finds the
// times that leave its burst at the front instead of reading the whole list.
// Appending and dropping from the front keep that knowledge up to date; any
// change through a mutable element or iterator forgets it, and it is worked out
// again when next asked for.
class JsonArray {
 public:
  using value_type = JsonValue;
  using iterator = JsonValue*;
  using const_iterator = const JsonValue*;

  JsonArray() noexcept = default;
  JsonArray(std::initializer_list<JsonValue> items);
  JsonArray(std::size_t n, const JsonValue& value);
  // The elements of a forward range, copied or (through move iterators) moved.
  template <class It, typename = std::enable_if_t<!std::is_integral_v<It>>>
  JsonArray(It first, It last) {
    reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) slots_[size_++] = *first;
    if (size_ != 0) order_ = Order::Unknown;
  }
  JsonArray(const JsonArray& other);
  JsonArray(JsonArray&& other) noexcept;
  JsonArray& operator=(const JsonArray& other);
  JsonArray& operator=(JsonArray&& other) noexcept;
  ~JsonArray();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  const JsonValue* begin() const { return slots_.get() + head_; }
  const JsonValue* end() const { return begin() + size_; }
  const JsonValue& operator[](std::size_t i) const { return begin()[i]; }
  const JsonValue& front() const { return begin()[0]; }
  const JsonValue& back() const { return begin()[size_ - 1]; }

  // Mutable access; each forgets the order of the elements.
  JsonValue* begin() {
    forget_order();
    return slots_.get() + head_;
  }
  JsonValue* end() { return begin() + size_; }
  JsonValue& operator[](std::size_t i) { return begin()[i]; }
  JsonValue& front() { return begin()[0]; }
  JsonValue& back() { return begin()[size_ - 1]; }

  void push_back(JsonValue value);
  template <class... Args>
  void emplace_back(Args&&... args);
  // Removes the first `n` elements (at most size()).
  void drop_front(std::size_t n);
  // Cuts the list to `n` elements, or pads it with nulls.
  void resize(std::size_t n);
  void reserve(std::size_t n);
  void clear() noexcept;

  // Every element is a real, none NaN, and none is below the one before it (also
  // when the list is empty).
  bool ascending_reals() const;

  bool operator==(const JsonArray& other) const;
  bool operator!=(const JsonArray& other) const { return !(*this == other); }

 private:
  enum class Order : uint8_t { Ascending, Other, Unknown };

  void forget_order() { order_ = Order::Unknown; }
  // Moves the elements to the front of a new buffer of room for `n`.
  void regrow(std::size_t n);
  // Keeps the order up to date after an element was appended.
  void appended();

  // cap_ values: size_ elements from head_ on; nulls before them (dropped) and
  // after them (room).
  std::unique_ptr<JsonValue[]> slots_;
  uint32_t head_ = 0;
  uint32_t size_ = 0;
  uint32_t cap_ = 0;
  mutable Order order_ = Order::Ascending;
};

template <class... Args>
void JsonArray::emplace_back(Args&&... args) {
  push_back(JsonValue(std::forward<Args>(args)...));
}

}  // namespace orv
