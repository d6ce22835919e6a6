/*
 * Stores JSON values in memory: a tagged value that owns its text, big integer, list or object on
 * the heap, with copying, freeing and comparing recursing through the nested containers. An object
 * keeps its members in insertion order and finds them through locate(), by a plain scan while they
 * are few and by a hash index above LINEAR_MAX; put() and erase_flagged() keep that index in step
 * with the positions. A list is one block whose live elements start at head_, so dropping from the
 * front is cheap. Its order_ remembers whether the elements are ascending reals, and is worked out
 * again only when a change leaves it unknown.
 */
#include "watch/json_value.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

namespace orv {
JsonObject::JsonObject() = default;
// The index holds positions, not pointers, so it could serve the copy as it stands, but its block
// has a single owner; the copy builds its own.
JsonObject::JsonObject(const JsonObject& other) : members_(other.members_) { rebuild_index(); }
JsonObject::JsonObject(JsonObject&& other) noexcept = default;
JsonObject& JsonObject::operator=(const JsonObject& other) {
  if (this != &other) {
    members_ = other.members_;
    rebuild_index();
  }
  return *this;
}
JsonObject& JsonObject::operator=(JsonObject&& other) noexcept = default;
JsonObject::~JsonObject() = default;

namespace {

std::size_t hash_key(std::string_view key) { return std::hash<std::string_view>()(key); }

}  // namespace

// The position of the member with this key, or npos. With an index, a miss also leaves in
// `*free_slot` the place where the key would go; without one `*free_slot` is not written, so put()
// uses it only when index_ is set.
std::size_t JsonObject::locate(std::string_view key, std::size_t* free_slot) const {
  if (index_) {
    // index_[0] is the slot count less one, a power of two less one, and the slots follow from
    // index_[1]. A slot holds a member's position plus one, so that 0 can mean free. Probing steps
    // to the next slot and wraps by the mask; it ends because at most half of the slots are taken.
    const std::size_t mask = index_[0];
    for (std::size_t h = hash_key(key);; ++h) {
      const uint32_t slot = index_[1 + (h & mask)];
      if (slot == 0) {
        *free_slot = 1 + (h & mask);
        return npos;
      }
      if (members_[slot - 1].first == key) return slot - 1;
    }
  }
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const std::string& k = members_[i].first;
    if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0) return i;
  }
  return npos;
}

std::size_t JsonObject::index_of(std::string_view key) const {
  std::size_t free_slot = 0;
  return locate(key, &free_slot);
}

// The pointer holds only until members are added or erased, as either may move them.
JsonValue* JsonObject::find(std::string_view key) {
  std::size_t i = index_of(key);
  return i == npos ? nullptr : &members_[i].second;
}

const JsonValue* JsonObject::find(std::string_view key) const {
  std::size_t i = index_of(key);
  return i == npos ? nullptr : &members_[i].second;
}

JsonValue& JsonObject::set(const std::string& key, JsonValue value) {
  return put(key, std::move(value));
}

JsonValue& JsonObject::put(std::string_view key, JsonValue&& value) {
  std::size_t free_slot = 0;
  const std::size_t i = locate(key, &free_slot);
  // A key already present keeps its place and its stored text; only the value changes, and the
  // index stays right.
  if (i != npos) {
    members_[i].second = std::move(value);
    return members_[i].second;
  }
  const std::size_t next = members_.size();
  members_.emplace_back(std::string(key), std::move(value));
  // The new member takes the slot its lookup ended on while the index stays at most half full.
  // With 64 slots the 32nd member still fits (64 <= 64); the 33rd needs 66, so the index is
  // rebuilt with 128.
  if (index_ && 2 * (next + 1) <= std::size_t{index_[0]} + 1)
    index_[free_slot] = static_cast<uint32_t>(next + 1);
  else if (index_ || next + 1 > LINEAR_MAX)
    rebuild_index();
  return members_.back().second;
}

// Removes the flagged members in one pass, closing the gaps and keeping the order of the rest.
// Members beyond the end of `remove` stay. Flags {false, true} on a, b, c move c to position 1 and
// cut the tail; positions have shifted, so the index is built afresh.
void JsonObject::erase_flagged(const std::vector<bool>& remove) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (i < remove.size() && remove[i]) continue;
    if (out != i) members_[out] = std::move(members_[i]);
    ++out;
  }
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(out), members_.end());
  rebuild_index();
}

void JsonObject::rebuild_index() {
  index_.reset();
  if (members_.size() <= LINEAR_MAX) return;
  // The smallest power of two, from 64, that is at least twice the member count: 40 members give
  // 128 slots and a mask of 127.
  std::size_t size = 64;
  while (size < 2 * members_.size()) size *= 2;
  index_ = std::make_unique<uint32_t[]>(size + 1);  // zeroed: all slots free
  index_[0] = static_cast<uint32_t>(size - 1);
  for (std::size_t i = 0; i < members_.size(); ++i) index_member(i);
}

// Keys are not compared here: the members are distinct already, so the first free slot is the
// right one.
void JsonObject::index_member(std::size_t i) {
  const std::size_t mask = index_[0];
  std::size_t h = hash_key(members_[i].first);
  while (index_[1 + (h & mask)] != 0) ++h;
  index_[1 + (h & mask)] = static_cast<uint32_t>(i + 1);
}

// Order counts: the same members in another order make an unequal object.
bool JsonObject::operator==(const JsonObject& other) const { return members_ == other.members_; }

// One list per record: it must cost no more than the std::vector it replaced.
static_assert(sizeof(JsonArray) <= sizeof(std::vector<JsonValue>), "a list grew");

JsonArray::JsonArray(std::initializer_list<JsonValue> items)
    : JsonArray(items.begin(), items.end()) {}

JsonArray::JsonArray(std::size_t n, const JsonValue& value) {
  reserve(n);
  for (; size_ < n; ++size_) slots_[size_] = value;
  if (n != 0) order_ = Order::Unknown;
}

// The elements are equal, so what is known of their order holds for the copy too.
JsonArray::JsonArray(const JsonArray& other) : JsonArray(other.begin(), other.end()) {
  order_ = other.order_;
}

JsonArray::JsonArray(JsonArray&& other) noexcept
    : slots_(std::move(other.slots_)),
      head_(other.head_),
      size_(other.size_),
      cap_(other.cap_),
      order_(other.order_) {
  // Moving slots_ leaves it null, but the plain counters keep their values; they must be zeroed or
  // the source would claim elements it no longer has.
  other.head_ = other.size_ = other.cap_ = 0;
  other.order_ = Order::Ascending;
}

JsonArray& JsonArray::operator=(const JsonArray& other) {
  if (this != &other) *this = JsonArray(other);
  return *this;
}

JsonArray& JsonArray::operator=(JsonArray&& other) noexcept {
  if (this != &other) {
    slots_ = std::move(other.slots_);
    head_ = other.head_;
    size_ = other.size_;
    cap_ = other.cap_;
    order_ = other.order_;
    other.head_ = other.size_ = other.cap_ = 0;
    other.order_ = Order::Ascending;
  }
  return *this;
}

JsonArray::~JsonArray() = default;

// Moves the live elements to the front of a new block of exactly `n` slots; `n` must be at least
// size_. The counters are 32 bits wide, hence the limit.
void JsonArray::regrow(std::size_t n) {
  if (n > std::numeric_limits<uint32_t>::max()) throw std::length_error("JSON list too long");
  std::unique_ptr<JsonValue[]> slots(new JsonValue[n]);
  std::move(slots_.get() + head_, slots_.get() + head_ + size_, slots.get());
  slots_ = std::move(slots);
  head_ = 0;
  cap_ = static_cast<uint32_t>(n);
}

void JsonArray::reserve(std::size_t n) {
  // Room before head_ does not count: with 8 slots and head_ at 3, asking for 6 regrows.
  if (n > cap_ - head_) regrow(n);
}

// Called once the new element is stored and counted. Comparing it with its predecessor is enough,
// since those before it are known to ascend; equal neighbours pass, while an integer or NaN does
// not.
void JsonArray::appended() {
  if (order_ != Order::Ascending) return;
  const JsonValue* e = slots_.get() + head_;
  const JsonValue& last = e[size_ - 1];
  const bool in_order = last.is_real() && !std::isnan(last.as_real()) &&
                        (size_ == 1 || last.as_real() >= e[size_ - 2].as_real());
  if (!in_order) order_ = Order::Other;
}

void JsonArray::push_back(JsonValue value) {
  // Doubles what is live, not the old block, so dropped room is not carried along: 5 elements
  // behind 3 dropped ones in 8 slots move to a block of 10.
  if (head_ + size_ == cap_) regrow(std::max<std::size_t>(4, 2 * std::size_t{size_}));
  slots_[head_ + size_] = std::move(value);
  ++size_;
  appended();
}

void JsonArray::drop_front(std::size_t n) {
  if (n > size_) throw std::out_of_range("dropping more than the JSON list holds");
  // Overwriting the slots frees what the dropped elements own now, not when the block goes.
  for (std::size_t i = 0; i < n; ++i) slots_[head_ + i] = JsonValue();
  head_ += static_cast<uint32_t>(n);
  size_ -= static_cast<uint32_t>(n);
  // The element that broke the order may be among those dropped, so the verdict is open again; an
  // ascending list stays ascending.
  if (order_ == Order::Other) order_ = Order::Unknown;
  // Once the dropped room is as large as what is left, the rest moves to the
  // front: each move is paid for by a drop since the last one.
  if (head_ != 0 && head_ >= size_) {
    std::move(slots_.get() + head_, slots_.get() + head_ + size_, slots_.get());
    head_ = 0;
  }
}

void JsonArray::resize(std::size_t n) {
  if (n < size_) {
    for (std::size_t i = n; i < size_; ++i) slots_[head_ + i] = JsonValue();
    if (order_ == Order::Other) order_ = Order::Unknown;
  } else if (n > size_) {
    // Grows to exactly `n` slots, without the spare room push_back() leaves.
    reserve(n);
    forget_order();
  }
  size_ = static_cast<uint32_t>(n);
}

// Gives the block back too, so a later push_back() allocates again.
void JsonArray::clear() noexcept {
  slots_.reset();
  head_ = size_ = cap_ = 0;
  order_ = Order::Ascending;
}

// Scans only when the order is unknown and keeps the answer, so this const call may write order_.
// An empty list counts as ascending.
bool JsonArray::ascending_reals() const {
  if (order_ == Order::Unknown) {
    order_ = Order::Ascending;
    const JsonValue* e = begin();
    for (std::size_t i = 0; i < size_; ++i) {
      if (!e[i].is_real() || std::isnan(e[i].as_real()) ||
          (i != 0 && e[i].as_real() < e[i - 1].as_real())) {
        order_ = Order::Other;
        break;
      }
    }
  }
  return order_ == Order::Ascending;
}

bool JsonArray::operator==(const JsonArray& other) const {
  return size_ == other.size_ && std::equal(begin(), end(), other.begin());
}

JsonValue::JsonValue(JsonArray a) : kind_(Kind::Array) { p_.array_ = new JsonArray(std::move(a)); }
JsonValue::JsonValue(JsonObject o) : kind_(Kind::Object) {
  p_.object_ = new JsonObject(std::move(o));
}

// Starts as null so that the assignment finds nothing to free.
JsonValue::JsonValue(const JsonValue& o) : kind_(Kind::Null) { *this = o; }

JsonValue& JsonValue::operator=(const JsonValue& o) {
  if (this == &o) return *this;
  // The copy is made first, so a failing allocation leaves *this as it was.
  Payload copy = o.p_;
  // The plain copy above already serves the kinds held in place; for the others it copied only a
  // pointer, which is replaced here by a deep copy of its own.
  switch (o.kind_) {
    case Kind::BigInt: copy.big_ = new BigInt(*o.p_.big_); break;
    case Kind::String: copy.string_ = new std::string(*o.p_.string_); break;
    case Kind::Array: copy.array_ = new JsonArray(*o.p_.array_); break;
    case Kind::Object: copy.object_ = new JsonObject(*o.p_.object_); break;
    default: break;
  }
  if (owns_heap()) release();
  kind_ = o.kind_;
  p_ = copy;
  return *this;
}

// Leaves kind_ and the pointer as they were, so the caller must overwrite both or be ending the
// value's life.
void JsonValue::release() noexcept {
  switch (kind_) {
    case Kind::BigInt: delete p_.big_; break;
    case Kind::String: delete p_.string_; break;
    case Kind::Array: delete p_.array_; break;
    case Kind::Object: delete p_.object_; break;
    default: break;
  }
}

void JsonValue::wrong_kind() { throw std::logic_error("JSON value of another kind"); }

bool JsonValue::falsy() const {
  switch (kind()) {
    case Kind::Null: return true;
    case Kind::Bool: return !as_bool();
    case Kind::Int: return as_int() == 0;
    case Kind::BigInt: return false;  // never zero: zero fits 64 bits
    // True for -0.0 as well, false for NaN, as in python.
    case Kind::Real: return as_real() == 0.0;
    case Kind::String: return as_string().empty();
    case Kind::Array: return as_array().empty();
    case Kind::Object: return as_object().empty();
  }
  return false;
}

bool JsonValue::operator==(const JsonValue& o) const {
  // Kinds are not converted: the integer 1 differs from the real 1.0 and from true.
  if (kind_ != o.kind_) return false;
  switch (kind_) {
    case Kind::Null: return true;
    case Kind::Bool:
    case Kind::Int: return p_.int_ == o.p_.int_;
    // Compares the bits: a NaN equals one of the same bits, while 0.0 and -0.0 differ.
    case Kind::Real: return std::memcmp(&p_.real_, &o.p_.real_, sizeof p_.real_) == 0;
    case Kind::BigInt: return *p_.big_ == *o.p_.big_;
    case Kind::String: return *p_.string_ == *o.p_.string_;
    case Kind::Array: return *p_.array_ == *o.p_.array_;
    case Kind::Object: return *p_.object_ == *o.p_.object_;
  }
  return false;
}

}  // namespace orv
