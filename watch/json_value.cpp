#include "watch/json_value.h"

#include <cstring>

namespace orv {
namespace {

// Up to this many members a linear search beats hashing the key.
constexpr std::size_t LINEAR_MAX = 8;

}  // namespace

JsonObject::JsonObject() = default;
JsonObject::JsonObject(const JsonObject& other) = default;
JsonObject::JsonObject(JsonObject&& other) noexcept = default;
JsonObject& JsonObject::operator=(const JsonObject& other) = default;
JsonObject& JsonObject::operator=(JsonObject&& other) noexcept = default;
JsonObject::~JsonObject() = default;

std::size_t JsonObject::index_of(const std::string& key) const {
  if (members_.size() > LINEAR_MAX) {
    auto it = index_.find(key);
    return it == index_.end() ? npos : it->second;
  }
  for (std::size_t i = 0; i < members_.size(); ++i)
    if (members_[i].first == key) return i;
  return npos;
}

JsonValue* JsonObject::find(const std::string& key) {
  std::size_t i = index_of(key);
  return i == npos ? nullptr : &members_[i].second;
}

const JsonValue* JsonObject::find(const std::string& key) const {
  std::size_t i = index_of(key);
  return i == npos ? nullptr : &members_[i].second;
}

JsonValue& JsonObject::set(const std::string& key, JsonValue value) {
  std::size_t i = index_of(key);
  if (i != npos) {
    members_[i].second = std::move(value);
    return members_[i].second;
  }
  members_.emplace_back(key, std::move(value));
  if (members_.size() == LINEAR_MAX + 1)
    rebuild_index();
  else if (members_.size() > LINEAR_MAX + 1)
    index_.emplace(key, members_.size() - 1);
  return members_.back().second;
}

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
  index_.clear();
  if (members_.size() <= LINEAR_MAX) return;
  index_.reserve(members_.size());
  for (std::size_t i = 0; i < members_.size(); ++i) index_.emplace(members_[i].first, i);
}

bool JsonObject::operator==(const JsonObject& other) const { return members_ == other.members_; }

bool JsonValue::falsy() const {
  switch (kind()) {
    case Kind::Null: return true;
    case Kind::Bool: return !as_bool();
    case Kind::Int: return as_int() == 0;
    case Kind::BigInt: return false;  // never zero: zero fits 64 bits
    case Kind::Real: return as_real() == 0.0;
    case Kind::String: return as_string().empty();
    case Kind::Array: return as_array().empty();
    case Kind::Object: return as_object().empty();
  }
  return false;
}

bool JsonValue::operator==(const JsonValue& o) const {
  if (kind() != o.kind()) return false;
  if (is_real()) {
    double a = as_real(), b = o.as_real();
    return std::memcmp(&a, &b, sizeof a) == 0;
  }
  return v_ == o.v_;
}

}  // namespace orv
