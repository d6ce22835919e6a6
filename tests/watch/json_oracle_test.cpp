// The writer and the reader against python3's json module, on random documents.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "tests/watch/python_oracle.h"
#include "watch/json_reader.h"
#include "watch/json_writer.h"

namespace orv {
namespace {

using testing::run_oracle;

// Random documents with the values that are hard to write exactly alike: reals
// from random bits and at the exponent-form boundaries, every control character,
// quotes, DEL, non-ASCII up to four UTF-8 bytes, integers beyond 64 bits.
class RandomDocs {
 public:
  explicit RandomDocs(uint64_t seed) : rng_(seed) {}

  JsonValue value(int depth) {
    // Cases 0 to 5 are scalars, 6 is an array and 7 and 8 are objects. From depth 4 on the draw
    // stops at 5, which ends the recursion: a document has at most four containers inside one
    // another.
    switch (pick(depth < 4 ? 9 : 6)) {
      case 0: return pick(3) == 0 ? JsonValue() : JsonValue(pick(2) == 0);
      case 1: return integer();
      case 2:
      case 3: return JsonValue(real());
      case 4:
      case 5: return JsonValue(text());
      case 6: {
        JsonArray a;
        for (int n = pick(5); n > 0; --n) a.push_back(value(depth + 1));
        return JsonValue(std::move(a));
      }
      default: {
        JsonObject o;
        for (int n = pick(5); n > 0; --n) o.set(text(), value(depth + 1));
        return JsonValue(std::move(o));
      }
    }
  }

 private:
  // The distribution includes both ends, hence n - 1; n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  JsonValue integer() {
    static const int64_t edges[] = {0, -1, INT64_MAX, INT64_MIN, 4294967296, -2147483649};
    if (pick(4) == 0) return JsonValue(edges[pick(6)]);
    // 2^64 and one below INT64_MIN do not fit int64_t, so they travel as digits in a BigInt.
    if (pick(6) == 0)
      return JsonValue(BigInt{pick(2) ? "18446744073709551616" : "-9223372036854775809"});
    return JsonValue(std::uniform_int_distribution<int64_t>(-1000000, 1000000)(rng_));
  }

  double real() {
    // Packed by hand: the formatter would give every edge a line of its own.
    // clang-format off
    static const double edges[] = {
        0.0, -0.0, 1e16, 1e-05, 0.0001, 9.999999999999999e15, 9.9999999999999991e-05, 5e-324,
        1.7976931348623157e308, 2.2250738585072014e-308, 1e22, 0.1,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1765000000.123456,
    };
    // clang-format on
    switch (pick(4)) {
      case 0: {
        // Any bit pattern may come up, so this also yields subnormals, infinities and NaNs; memcpy
        // reinterprets the bits without breaking the aliasing rules.
        uint64_t bits = rng_();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
      }
      case 1: return edges[pick(sizeof edges / sizeof edges[0])];
      case 2: return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
      default:
        // A fraction below 1 scaled by 10^-30 to 10^29 crosses both borders between plain and
        // exponent form.
        return std::uniform_real_distribution<double>(0, 1)(rng_) * std::pow(10.0, pick(60) - 30);
    }
  }

  std::string text() {
    // clang-format off
    static const char* const pieces[] = {
        "a", "Z", "0", ".", ":", " ", "\"", "\\", "/", "\x7f", "é", "\xc2\x85", "\xe2\x80\xa8",
        "\xef\xbb\xbf", "\xef\xbf\xbf", "한", "국", "😀", "\xf4\x8f\xbf\xbf",
    };
    // clang-format on
    std::string s;
    for (int n = pick(12); n > 0; --n) {
      // About one character in three is a control character, NUL included; appending it as a char
      // keeps the NUL, which a C string would end at.
      if (pick(3) == 0)
        s += static_cast<char>(pick(0x20));
      else
        s += pieces[pick(sizeof pieces / sizeof pieces[0])];
    }
    return s;
  }

  std::mt19937_64 rng_;
};

TEST(JsonOracle, OurDocumentsArePythonsBytes) {
  if (!testing::python3_available()) GTEST_SKIP() << "python3 is not installed";
  // The seed is fixed, so a failing document number names the same document on the next run of the
  // same build.
  RandomDocs gen(20261220);
  std::vector<JsonValue> docs;
  std::vector<std::string> ours;
  for (int i = 0; i < 3000; ++i) {
    docs.push_back(gen.value(0));
    ours.push_back(to_json(docs.back()));
  }
  std::vector<std::string> python = run_oracle("redump", "", ours);
  // Checked before the loop, which indexes both lists with the same i.
  ASSERT_EQ(python.size(), ours.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    ASSERT_EQ(python[i], ours[i]) << "document " << i;
    std::string error;
    std::optional<JsonValue> back = parse_json(python[i], &error);
    ASSERT_TRUE(back) << error << " in " << python[i];
    // The documents can hold NaN, so this relies on JsonValue's equality taking NaN as equal to
    // NaN.
    EXPECT_EQ(*back, docs[i]) << python[i];
  }
}

TEST(JsonOracle, PythonsDocumentsReadAndWriteBackUnchanged) {
  if (!testing::python3_available()) GTEST_SKIP() << "python3 is not installed";
  // The 3000 in the arguments has to agree with the count expected below.
  std::vector<std::string> python = run_oracle("generate", "7 3000");
  ASSERT_EQ(python.size(), 3000u);
  for (const std::string& line : python) {
    std::string error;
    std::optional<JsonValue> v = parse_json(line, &error);
    ASSERT_TRUE(v) << error << " in " << line;
    // Comparing text rather than values also catches a lost distinction such as 3 against 3.0.
    EXPECT_EQ(to_json(*v), line);
  }
}

}  // namespace
}  // namespace orv
