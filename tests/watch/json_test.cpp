// The pattern file's JSON dialect: writer bytes and reader decisions on hand-made
// cases. json_oracle_test.cpp checks both against python3 on random documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "watch/json_reader.h"
#include "watch/json_writer.h"

namespace orv {
namespace {

// The cases pin where the writer changes form: 9999999999999998.0 is still positional and 1e16 is
// not, 0.0001 is positional and 1e-05 is not. Whole reals keep ".0", so they read back as reals
// rather than integers.
TEST(JsonWriter, Reals) {
  const double inf = std::numeric_limits<double>::infinity();
  static const struct {
    double d;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {2.6, "2.6"},
      {7.34, "7.34"},
      {100.0, "100.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {1e-05, "1e-05"},
      {-1.5e-07, "-1.5e-07"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e100, "1e+100"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1765000000.25, "1765000000.25"},
      {std::nan(""), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  // Comparing texts rather than values tells -0.0 from 0.0 and lets NaN be checked at all.
  for (const auto& c : cases) EXPECT_EQ(to_json(JsonValue(c.d)), c.text) << c.text;
}

TEST(JsonWriter, TextsAndStructure) {
  std::string controls;
  for (char c = 0; c < 0x20; ++c) controls += c;
  JsonObject o;
  // The smallest 64-bit integer is written as a difference because 9223372036854775808 does not
  // fit a signed 64-bit literal before the minus applies.
  o.set("b", JsonValue(JsonArray{JsonValue(1), JsonValue(-9223372036854775807 - 1), JsonValue(),
                                 JsonValue(true), JsonValue(false),
                                 JsonValue(BigInt{"123456789012345678901234"})}));
  o.set("a", JsonValue(controls));
  // Only the quote and the backslash are escaped in this key; the slash, DEL and non-ASCII text go
  // out as they are.
  o.set("q\"\\/\x7f", JsonValue("한국 😀"));
  o.set("e", JsonValue(JsonObject()));
  o.set("l", JsonValue(JsonArray()));
  // Members come out in the order they were set, "b" before "a", not sorted.
  EXPECT_EQ(to_json(JsonValue(o)),
            "{\"b\": [1, -9223372036854775808, null, true, false, 123456789012345678901234], "
            "\"a\": \"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b"
            "\\f\\r\\u000e\\u000f\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018"
            "\\u0019\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f\", "
            "\"q\\\"\\\\/\x7f\": \"한국 😀\", \"e\": {}, \"l\": []}");
}

TEST(JsonReader, Accepts) {
  // What both duplicate-key texts must give: the later "a" replaces the value 1 with 3, while "a"
  // stays ahead of "b".
  JsonObject dup;
  dup.set("a", JsonValue(3));
  dup.set("b", JsonValue(2));
  static const struct {
    const char* name;
    std::string text;
    // Null means that the case checks acceptance only, as for the 1000 levels. A text whose
    // expected value is null itself would not be compared.
    JsonValue value;
  } cases[] = {
      {"last duplicate wins at the first place", "{\"a\": 1, \"b\": 2, \"a\": 3}", JsonValue(dup)},
      {"whitespace of every kind", " \t\r\n{\r\n\"a\"\t:\n3 ,\"b\":2 ,\"a\":3}\r\n ",
       JsonValue(dup)},
      {"integer", "-0", JsonValue(0)},
      {"integer kept apart from real", "[3, 3.0, 3e0]",
       JsonValue(JsonArray{JsonValue(3), JsonValue(3.0), JsonValue(3.0)})},
      {"18 and 19 digits", "[999999999999999999, -999999999999999999, 1000000000000000000]",
       JsonValue(JsonArray{JsonValue(int64_t{999999999999999999}),
                           JsonValue(int64_t{-999999999999999999}),
                           JsonValue(int64_t{1000000000000000000})})},
      {"reals beyond the fast path",
       "[0.1234567890123456789, 9007199254740993.0, 1.5e-7, 12345678.87654321]",
       JsonValue(JsonArray{JsonValue(0.1234567890123456789), JsonValue(9007199254740993.0),
                           JsonValue(1.5e-7), JsonValue(12345678.87654321)})},
      {"64-bit limits", "[9223372036854775807, -9223372036854775808]",
       JsonValue(JsonArray{JsonValue(int64_t{9223372036854775807}),
                           JsonValue(-9223372036854775807 - 1)})},
      {"big integer kept as text", "[9223372036854775808, -100000000000000000000000]",
       JsonValue(JsonArray{JsonValue(BigInt{"9223372036854775808"}),
                           JsonValue(BigInt{"-100000000000000000000000"})})},
      {"NaN and the infinities", "[NaN, Infinity, -Infinity]",
       JsonValue(JsonArray{JsonValue(std::nan("")),
                           JsonValue(std::numeric_limits<double>::infinity()),
                           JsonValue(-std::numeric_limits<double>::infinity())})},
      {"reals out of range, as python reads them", "[1e-400, -2e-324, 1.8e308, -1e308]",
       JsonValue(JsonArray{JsonValue(0.0), JsonValue(-0.0),
                           JsonValue(std::numeric_limits<double>::infinity()), JsonValue(-1e308)})},
      {"escapes and a surrogate pair", "\"\\u00e9\\ud83d\\ude00\\/\\b\"", JsonValue("é😀/\b")},
      {"raw non-ASCII and DEL", "\"한\x7f\"", JsonValue("한\x7f")},
      {"1000 levels", std::string(1000, '[') + std::string(1000, ']'), JsonValue()},
      {"an integer of 4300 digits", "-" + std::string(4300, '7'),
       JsonValue(BigInt{"-" + std::string(4300, '7')})},
      {"a real of 5000 digits", std::string(5000, '1') + ".0",
       JsonValue(std::numeric_limits<double>::infinity())},
      // Fewer than eight bytes left: digits are read one at a time there.
      {"numbers at the very end", "[12345678901, -1234567.5e1]",
       JsonValue(JsonArray{JsonValue(int64_t{12345678901}), JsonValue(-12345675.0)})},
  };
  for (const auto& c : cases) {
    std::string error;
    std::optional<JsonValue> v = parse_json(c.text, &error);
    ASSERT_TRUE(v) << c.name << ": " << error;
    if (!c.value.is_null()) {
      // The NaN case can pass only if JsonValue's equality takes two NaNs as equal, which == on
      // doubles does not.
      EXPECT_EQ(*v, c.value) << c.name << ": " << to_json(*v);
    }
  }
}

TEST(JsonReader, Rejects) {
  static const struct {
    const char* name;
    // A std::string with an explicit length where the text holds a NUL; from a bare literal it
    // would end there, and "{}" alone would be accepted.
    std::string text;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF{}"},
      {"empty", ""},
      {"only blanks", " \n"},
      {"data after the value", "{} {}"},
      {"NUL after the value", std::string("{}\0{}", 5)},
      {"NUL inside a text", std::string("[\"a\0b\"]", 7)},
      {"raw line feed in a text", "[\"a\nb\"]"},
      {"raw tab in a key", "{\"a\tb\": 1}"},
      {"invalid UTF-8 in a text", "[\"\xC3\x28\"]"},
      {"overlong UTF-8", "[\"\xC0\xAF\"]"},
      {"encoded surrogate", "[\"\xED\xA0\x80\"]"},
      {"above U+10FFFF", "[\"\xF4\x90\x80\x80\"]"},
      {"UTF-8 cut short at the end", "[\"\xE2\x82"},
      {"stray continuation byte", "[\"a\x80\"]"},
      {"invalid UTF-8 outside texts", "[1, \xFF]"},
      // Long enough to live on the heap, so a read past the end is caught.
      {"ends inside a three-byte sequence", "[\"0123456789abcdef\xED"},
      {"ends inside a four-byte sequence", "[\"0123456789abcdef\xF4"},
      {"ends after a blank, 17 bytes", "{\"8.8\": {\"hcs\": {"},
      {"Inf", "[Inf]"},
      {"-Inf", "[-Inf]"},
      {"-NaN", "[-NaN]"},
      {"lower-case nan", "[nan]"},
      {"lone high surrogate escape", "[\"\\ud800\"]"},
      {"lone low surrogate escape", "[\"\\udc00x\"]"},
      {"reversed surrogate pair", "[\"\\ude00\\ud83d\"]"},
      {"1001 levels", std::string(1001, '[') + std::string(1001, ']')},
      {"an integer of 4301 digits", "[" + std::string(4301, '7') + "]"},
      {"a negative integer of 4301 digits", "-" + std::string(4301, '7')},
      {"deep objects", std::string(200000, '{')},
      {"truncated", "{\"a\": [1, 2"},
      {"trailing comma", "[1, 2,]"},
      {"single quotes", "{'a': 1}"},
      {"leading zero", "[01]"},
      {"point without digits", "[1.]"},
      {"exponent without digits", "[2e+]"},
      {"lone minus", "[-]"},
      {"unknown escape", "[\"\\x\"]"},
      {"short \\u escape", "[\"\\u12\"]"},
      {"misspelt literal", "[tru]"},
      {"comment", "[1] // x"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message left by an earlier refusal cannot satisfy the check that
    // every refusal gives a reason.
    std::string error;
    EXPECT_FALSE(parse_json(c.text, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// Every real is written with the fewest significant digits that read back as
// itself: as many as std::to_chars' shortest form has, and the same value.
TEST(JsonWriter, RealsAreShortestAndReadBack) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    double d;
    // Odd rounds take random bit patterns, which reach every exponent, subnormals included.
    // Infinities and NaNs are skipped because they have no digits to count.
    if (i % 2) {
      uint64_t bits = rng();
      std::memcpy(&d, &bits, sizeof d);
      if (!std::isfinite(d)) continue;
    } else {  // short decimals of every size, the writer's fast path
      // An integer of at most 15 digits divided by a power of ten from 10^0 to 10^18, for example
      // 125 / 10^2 = 1.25.
      d = static_cast<double>(rng() % 1000000000000000) /
          std::pow(10.0, static_cast<int>(rng() % 19));
    }
    const std::string ours = to_json(JsonValue(d));
    // The shortest scientific form of a double takes at most 24 characters, so the conversion
    // cannot run out of room and its error code needs no look.
    char ref[64];
    char* end = std::to_chars(ref, ref + sizeof ref, d, std::chars_format::scientific).ptr;
    std::string mantissa(ref, std::find(ref, end, 'e'));
    std::size_t ref_digits = std::count_if(mantissa.begin(), mantissa.end(), ::isdigit);
    std::string our_digits;
    // The writer may use positional form, whose zeros only place the point. Digits are gathered
    // from before the exponent and those zeros removed, so that the count can be held against the
    // scientific form's.
    for (char c : ours.substr(0, ours.find('e')))
      if (std::isdigit(static_cast<unsigned char>(c))) our_digits += c;
    // 0.00012 gives "000012" and then "12", two digits like 1.2e-04. For 0.0 nothing is left, and
    // the comparison below counts that as one digit, as in 0e+00.
    our_digits.erase(0, std::min(our_digits.find_first_not_of('0'), our_digits.size()));
    // 100.0 gives "1000" and then "1", matching 1e+02. In exponent form trailing zeros stay
    // counted, since there they would be needless digits and must fail the test.
    while (our_digits.size() > 1 && our_digits.back() == '0' && ours.find('e') == std::string::npos)
      our_digits.pop_back();
    EXPECT_EQ(std::max<std::size_t>(our_digits.size(), 1), ref_digits) << ours << " vs " << ref;
    std::optional<JsonValue> back = parse_json(ours, nullptr);
    ASSERT_TRUE(back && back->is_real()) << ours;
    ASSERT_EQ(*back, JsonValue(d)) << ours;
  }
}

// Short decimals take a fast path; it must round exactly as the general
// conversion does, also at its limits (2^53, 19 digits, 22 places).
TEST(JsonReader, FastDecimalsRoundAsTheLibraryDoes) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 200000; ++i) {
    // The random shift spreads the values over all lengths from 1 to 64 bits. They fall on both
    // sides of 2^53 and reach 20 digits, one more than the fast path's limit.
    uint64_t mantissa = rng() >> (rng() % 64);
    std::string digits = std::to_string(mantissa);
    // Runs from 0 to the full length, so the point can land before the first digit or after the
    // last. The reader refuses a bare point, so the next steps pad: "123." becomes "123.0" and
    // ".123" becomes "0.123".
    std::size_t places = rng() % (digits.size() + 1);
    std::string text =
        digits.substr(0, digits.size() - places) + "." + digits.substr(digits.size() - places);
    if (text[0] == '.') text = "0" + text;
    if (text.back() == '.') text += "0";
    if (rng() % 2) text = "-" + text;
    double expected = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    std::optional<JsonValue> v = parse_json(text, nullptr);
    ASSERT_TRUE(v && v->is_real()) << text;
    // Compared as text, so a lost sign on -0.0 shows up too.
    ASSERT_EQ(to_json(*v), to_json(JsonValue(expected))) << text;
  }
}

// The list against a std::vector that does the same, through appends in and out
// of order, drops from the front, cuts, pads, writes through mutable access and
// copies: the same elements, and ascending_reals() what a fresh look at them says.
TEST(JsonArray, AgreesWithAPlainVector) {
  std::mt19937 rng(7);
  // Gives 0 to n - 1, so n must be at least 1; callers add to a size that may be zero or check for
  // an empty list first.
  auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto ascending_reals = [](const std::vector<JsonValue>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      // NaN needs its own test: every comparison with it is false, so 1, NaN, 0 would otherwise
      // pass as ascending. Equal neighbours and an empty list count as ascending.
      if (!v[i].is_real() || std::isnan(v[i].as_real())) return false;
      if (i != 0 && v[i].as_real() < v[i - 1].as_real()) return false;
    }
    return true;
  };
  auto element = [&]() {
    // One pick in four yields a NaN, an integer or a text, each of which breaks the order. The
    // others are quarters, which a double holds exactly.
    switch (pick(12)) {
      case 0: return JsonValue(std::nan(""));
      case 1: return JsonValue(pick(100));
      case 2: return JsonValue("t");
      default: return JsonValue(static_cast<double>(pick(1000)) / 4);
    }
  };
  JsonArray a;
  std::vector<JsonValue> want;
  for (int step = 0; step < 20000; ++step) {
    const int op = pick(20);
    if (op < 8) {
      // Mostly a time after the last one, as a burst list gets them.
      double t = want.empty() || !want.back().is_real() ? 0.0 : want.back().as_real();
      // Three times in four the new value is the last one plus 0, 1 or 2, so equal neighbours
      // occur and long ascending runs build up.
      JsonValue v = pick(4) ? JsonValue(t + pick(3)) : element();
      a.push_back(v);
      want.push_back(v);
    } else if (op < 12) {
      // May be the whole size, emptying the list. Dropping the front can restore the order: 5, 3,
      // 4 is not ascending, but 3, 4 is.
      const std::size_t n = static_cast<std::size_t>(pick(static_cast<int>(want.size()) + 1));
      a.drop_front(n);
      want.erase(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(n));
    } else if (op < 14) {
      // Up to two more than the size, so this both cuts and pads. The padding is null, which is
      // not a real and so ends the ascending state.
      const std::size_t n = static_cast<std::size_t>(pick(static_cast<int>(want.size()) + 3));
      a.resize(n);
      want.resize(n);
    } else if (op < 16 && !want.empty()) {
      const std::size_t i = static_cast<std::size_t>(pick(static_cast<int>(want.size())));
      JsonValue v = element();
      // A write through the index can break the order or mend it, so an answer remembered from
      // before the write may no longer hold.
      a[i] = v;
      want[i] = v;
    } else if (op < 18) {
      JsonArray copy(a);
      // Either way the list is assigned from a temporary; the pick decides whether that temporary
      // was copied or moved from the copy.
      a = pick(2) ? copy : JsonArray(std::move(copy));
    } else if (op == 18 && pick(20) == 0) {
      a.clear();
      want.clear();
    }
    const JsonArray& read = a;  // read without forgetting the order
    ASSERT_EQ(read.size(), want.size()) << "step " << step;
    ASSERT_TRUE(std::equal(read.begin(), read.end(), want.begin(), want.end())) << "step " << step;
    ASSERT_EQ(read.ascending_reals(), ascending_reals(want)) << "step " << step;
    // An array built afresh from the vector has none of the history of drops and writes, so
    // equality must depend on the elements alone.
    ASSERT_EQ(read, JsonArray(want.begin(), want.end())) << "step " << step;
  }
}

}  // namespace
}  // namespace orv
