// Scoring, records and pruning of the pattern store.

#include "watch/pattern_brain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/watch/store_fixture.h"

namespace orv {
namespace {

using testing::StoreTest;

// Rounds to two decimals, so that the expected scores can be written short despite the rounding
// errors that repeated draining and adding leave behind.
double cents(double x) { return std::round(x * 100.0) / 100.0; }

// The rows fix the scoring arithmetic. A sighting adds 0.8, a suspicious address 1.8 more, port
// 20000 another 0.3, and the allowed ports take 0.8 away; the score drains by 0.06 a second in
// between. From the fourth sighting in the burst window on, 2.2 is added as well. So the plain row
// goes 0.8, then 0.8 - 0.06 + 0.8 = 1.54, then 2.28, then 2.28 - 0.06 + 0.8 + 2.2 = 5.22.
TEST_F(StoreTest, ScoresOfRepeatedSightings) {
  static const struct {
    const char* name;
    const char* ip;
    int port;
    // Seconds the clock moves after each sighting. With 10 s the previous sighting still counts
    // but the one 20 s back does not, which holds the burst at 2; with 10.5 s it stays at 1.
    double step;
    std::vector<double> scores;
    std::vector<int64_t> bursts;
  } cases[] = {
      {"suspicious, once a second", "185.10.0.1", 443, 1.0, {2.6, 5.14, 7.68, 12.42}, {1, 2, 3, 4}},
      {"plain, once a second",
       "8.8.8.8",
       443,
       1.0,
       {0.8, 1.54, 2.28, 5.22, 8.16, 11.1},
       {1, 2, 3, 4, 5, 6}},
      {"allowed server port", "8.8.8.8", 5000, 1.0, {0.0, 0.0}, {1, 2}},
      {"allowed port, suspicious", "45.0.0.1", 8000, 1.0, {1.8, 3.54}, {1, 2}},
      {"port 20000", "8.8.8.8", 20000, 1.0, {1.1}, {1}},
      {"port 19999", "8.8.8.8", 19999, 1.0, {0.8}, {1}},
      {"burst window edge: 10 s still counts", "8.8.8.8", 443, 10.0, {0.8, 1.0, 1.2}, {1, 2, 2}},
      {"outside the window", "8.8.8.8", 443, 10.5, {0.8, 0.97}, {1, 1}},
      {"private addresses are the scan's business", "10.0.0.1", 443, 1.0, {0.8}, {1}},
      // A negative time step neither drains the score nor adds to it, and the
      // sightings "in the future" stay in the burst.
      {"clock set back", "8.8.8.8", 443, -100.0, {0.8, 1.6, 2.4, 5.4}, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    auto b = brain_on();
    // The row before has moved the shared clock, so it is put back for each one.
    clock.set(T0);
    for (std::size_t i = 0; i < c.scores.size(); ++i) {
      std::optional<Sighting> s = b->update(c.ip, c.port);
      ASSERT_TRUE(s) << c.name;
      EXPECT_EQ(s->hits, static_cast<int64_t>(i + 1)) << c.name << " #" << i;
      EXPECT_DOUBLE_EQ(cents(s->score), c.scores[i]) << c.name << " #" << i;
      EXPECT_EQ(s->burst_hits, c.bursts[i]) << c.name << " #" << i;
      clock.advance(c.step);
    }
  }
}

// The burst rule as written: every stored time must be a number; keep those of
// the last BURST_WINDOW seconds, then add now.
struct BurstModel {
  int64_t hits = 0;
  double score = 0.0, last = 0.0;
  std::vector<double> burst;

  Sighting see(double now) {
    score = std::max(0.0, score - std::max(0.0, now - last) * PatternBrain::DECAY_PER_SEC);
    std::vector<double> kept;
    for (double t : burst)
      if (now - t <= PatternBrain::BURST_WINDOW) kept.push_back(t);
    kept.push_back(now);
    burst = kept;
    hits += 1;
    double points = 0.0;
    points += PatternBrain::POINTS_WATCHED_PORT;
    if (static_cast<int64_t>(burst.size()) >= PatternBrain::BURST_HITS_WARN)
      points += PatternBrain::POINTS_BURST;
    score += points;
    last = now;
    return {hits, score, static_cast<int64_t>(burst.size())};
  }
};

std::vector<double> stored_burst(const PatternBrain& b, const std::string& ip) {
  std::vector<double> out;
  for (const JsonValue& t : b.db.find(ip)->as_object().find("burst")->as_array())
    out.push_back(t.is_int() ? static_cast<double>(t.as_int()) : t.as_real());
  return out;
}

// Thousands of sightings of one address, as a busy scan gives them, against the
// rule itself: the same counts, scores (to the bit) and burst lists, whether the
// times leave the burst one by one, all at once, or (the clock set back, a
// hand-made file) not from its front. A time written into the list between two
// sightings is read by the next one.
TEST_F(StoreTest, ManySightingsOfOneAddressFollowTheBurstRule) {
  static const struct {
    const char* name;
    std::vector<double> burst;  // in the file, seconds after T0
    double step;                // between sightings
    int sightings;
    int set_back_at;  // the clock goes back 30 s before this sighting; -1: never
  } cases[] = {
      {"a fifth of a millisecond apart", {}, 0.0002, 3000, -1},
      {"every ten at one instant, then a second later", {}, 0.0, 3000, -1},
      {"the clock set back mid-way", {}, 0.005, 3000, 1200},
      {"unordered times from the file", {-3, -9.5, -1, -12, -1, -0.5}, 0.004, 3000, -1},
      {"infinities and NaN from the file", {-INFINITY, NAN, -2, INFINITY, -1}, 0.004, 3000, -1},
  };
  const std::string ip = "8.8.8.8";
  for (const auto& c : cases) {
    clock.set(T0);
    std::string file = "{\"" + ip +
                       "\": {\"hits\": 0, \"score\": 0.0, \"last\": " + to_json(JsonValue(T0 - 1)) +
                       ", \"burst\": [";
    BurstModel model;
    model.last = T0 - 1;
    for (double t : c.burst) {
      model.burst.push_back(T0 + t);
      file += (model.burst.size() > 1 ? ", " : "") + to_json(JsonValue(T0 + t));
    }
    auto b = brain_on(file + "]}}");
    double now = T0;
    for (int i = 0; i < c.sightings; ++i) {
      if (i == c.set_back_at) now -= 30;
      now += c.step == 0.0 && i % 10 == 0 ? 1.0 : c.step;
      clock.set(now);
      const Sighting want = model.see(now);
      const std::optional<Sighting> got = b->update(ip, 443);
      ASSERT_TRUE(got) << c.name << " #" << i;
      ASSERT_EQ(got->hits, want.hits) << c.name << " #" << i;
      ASSERT_EQ(got->score, want.score) << c.name << " #" << i;
      ASSERT_EQ(got->burst_hits, want.burst_hits) << c.name << " #" << i;
      if (i % 500 == 0) {
        ASSERT_EQ(stored_burst(*b, ip), model.burst) << c.name << " #" << i;
      }
    }
    EXPECT_EQ(stored_burst(*b, ip), model.burst) << c.name;
    JsonArray& burst = b->db.find(ip)->as_object().find("burst")->as_array();
    burst[burst.size() / 2] = JsonValue("x");
    const std::string before = record_json(*b, ip);
    EXPECT_FALSE(b->update(ip, 443)) << c.name;
    EXPECT_EQ(record_json(*b, ip), before) << c.name;
  }
}

TEST_F(StoreTest, NewRecordAndItsFirstUpdate) {
  auto b = brain_on();
  // Creating the record is enough to mark the store dirty, before any sighting is counted.
  JsonValue& fresh = b->_get("8.8.8.8");
  EXPECT_EQ(to_json(fresh),
            "{\"hits\": 0, \"score\": 0.0, \"first\": 1765000000.0, \"last\": 0.0, "
            "\"burst\": []}");
  EXPECT_TRUE(b->_dirty);
  // Separates the two times: "first" must stay at the record's creation while "last" and the burst
  // entry take the time of the update.
  clock.advance(0.5);
  b->update("8.8.8.8", 443);
  EXPECT_EQ(record_json(*b, "8.8.8.8"),
            "{\"hits\": 1, \"score\": 0.8, \"first\": 1765000000.0, \"last\": 1765000000.5, "
            "\"burst\": [1765000000.5]}");
}

// 100 s drain 6.0 from a score of 5.0. It stops at zero before the sighting's 0.8 is added;
// without that floor the result would be -0.2.
TEST_F(StoreTest, ScoreDrainsToZeroNotBelow) {
  auto b =
      brain_on("{\"8.8.8.8\": {\"hits\": 9, \"score\": 5.0, \"last\": " + std::to_string(T0 - 100) +
               ", \"burst\": []}}");
  std::optional<Sighting> s = b->update("8.8.8.8", 443);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->hits, 10);
  EXPECT_DOUBLE_EQ(s->score, 0.8);
}

// An update changes values where they stand and leaves unknown keys such as "note" and "x" alone.
// Keys missing from a stored record are appended in the order score, last, burst, but "first" is
// not made up for it; the new record "c" does get one.
TEST_F(StoreTest, ReadRecordsKeepTheirKeysAndOrder) {
  auto b = brain_on(
      "{\"b\": {\"note\": \"kept\", \"hits\": 2}, \"a\": {\"burst\": [], \"x\": [1], \"last\": "
      "1765000000.0, \"hits\": 1, \"score\": 1.0}}");
  b->update("a", 443);
  b->update("b", 443);
  b->update("c", 443);
  EXPECT_EQ(to_json(JsonValue(b->db)),
            "{\"b\": {\"note\": \"kept\", \"hits\": 3, \"score\": 0.8, \"last\": 1765000000.0, "
            "\"burst\": [1765000000.0]}, "
            "\"a\": {\"burst\": [1765000000.0], \"x\": [1], \"last\": 1765000000.0, \"hits\": 2, "
            "\"score\": 1.8}, "
            "\"c\": {\"hits\": 1, \"score\": 0.8, \"first\": 1765000000.0, \"last\": 1765000000.0, "
            "\"burst\": [1765000000.0]}}");
}

// Each row is one stored record for "8.8.8.8" (with "last" at now unless the row
// sets it), seen once on port 443 at T0.
TEST_F(StoreTest, LenientReading) {
  static const struct {
    const char* name;
    // Keys left out count as zero or as an empty burst, so a row shows the effect of the one field
    // it sets.
    std::string entry;  // the stored value, JSON
    // False means that update() must refuse the record and return nothing; the three numbers after
    // it are then unused.
    bool ok;
    // One more than the stored value as read: " 7 " gives 8, and -2.5 is cut to -2 and gives -1.
    int64_t hits;
    // Draining and adding follow the usual sums: a score of 3 last seen 10 s ago gives 3 - 0.6 +
    // 0.8 = 3.2, while a "last" of false means time 0 and drains it all, leaving 0.8.
    double score;
    // Counts the new sighting too. Of the stored times 20, 10 and 0 seconds old, the first drops
    // out and the result is 3.
    int64_t burst;
  } cases[] = {
      {"hits as text", R"({"hits": " 7 ", "last": 1765000000})", true, 8, 0.8, 1},
      {"hits as real, cut toward zero", R"({"hits": 7.9, "last": 1765000000})", true, 8, 0.8, 1},
      {"negative real hits", R"({"hits": -2.5, "last": 1765000000})", true, -1, 0.8, 1},
      {"hits true", R"({"hits": true, "last": 1765000000})", true, 2, 0.8, 1},
      {"score as exponent text", R"({"score": "1e1", "last": 1765000000})", true, 1, 10.8, 1},
      {"score as text with blanks", R"({"score": " -.5 ", "last": 1765000000})", true, 1, 0.8, 1},
      {"score true", R"({"score": true, "last": 1765000000})", true, 1, 1.8, 1},
      {"score NaN heals to 0", R"({"score": NaN, "last": 1765000000})", true, 1, 0.8, 1},
      {"score as big integer", R"({"score": 100000000000000000000, "last": 1765000000})", true, 1,
       1e20, 1},
      {"last as text", R"({"score": 3, "last": "1764999990.0"})", true, 1, 3.2, 1},
      {"last false (epoch)", R"({"score": 3, "last": false})", true, 1, 0.8, 1},
      {"last in the future: no drain", R"({"score": 3, "last": 1765000500})", true, 1, 3.8, 1},
      {"burst not a list", R"({"burst": "x", "last": 1765000000})", true, 1, 0.8, 1},
      {"burst of integers, old ones drop", R"({"burst": [1764999980, 1764999990, 1765000000]})",
       true, 1, 0.8, 3},
      {"burst true counts as 1, long gone", R"({"burst": [true]})", true, 1, 0.8, 1},
      {"burst of 3 old + now", R"({"burst": [1764999991.0, 1764999992.0, 1764999993.0]})", true, 1,
       3.0, 4},
      {"hits as real text", R"({"hits": "3.0"})", false, 0, 0, 0},
      {"hits NaN", R"({"hits": NaN})", false, 0, 0, 0},
      {"hits Infinity", R"({"hits": Infinity})", false, 0, 0, 0},
      {"hits beyond 64 bits", R"({"hits": 1e300})", false, 0, 0, 0},
      {"hits null", R"({"hits": null})", false, 0, 0, 0},
      {"score as word", R"({"score": "high"})", false, 0, 0, 0},
      {"score text nan", R"({"score": "nan"})", false, 0, 0, 0},
      {"score list", R"({"score": [1]})", false, 0, 0, 0},
      {"last object", R"({"last": {}})", false, 0, 0, 0},
      {"hits as big integer", R"({"hits": 100000000000000000000})", false, 0, 0, 0},
      {"burst element text", R"({"burst": [1765000000, "1"]})", false, 0, 0, 0},
      {"burst element null", R"({"burst": [null]})", false, 0, 0, 0},
      {"entry a number", "5", false, 0, 0, 0},
      {"entry true", "true", false, 0, 0, 0},
      {"entry a text", "\"x\"", false, 0, 0, 0},
      {"entry a list", "[1]", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The neighbour is not even an object: a broken entry elsewhere must neither stop the load nor
    // affect this record.
    const std::string file = "{\"1.1.1.1\": 1.5, \"8.8.8.8\": " + c.entry + "}";
    auto b = brain_on(file);
    ASSERT_EQ(b->size(), 2u) << c.name;
    const std::string before = record_json(*b, "8.8.8.8");
    std::optional<Sighting> s = b->update("8.8.8.8", 443);
    ASSERT_EQ(s.has_value(), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(s->hits, c.hits) << c.name;
      EXPECT_DOUBLE_EQ(cents(s->score), c.score) << c.name;
      EXPECT_EQ(s->burst_hits, c.burst) << c.name;
      EXPECT_TRUE(b->_dirty) << c.name;
    } else {
      // A refused record keeps its exact content and the store stays clean, so all fields have to
      // be read before the first one is changed.
      EXPECT_EQ(record_json(*b, "8.8.8.8"), before) << c.name;
      EXPECT_FALSE(b->_dirty) << c.name;
    }
  }
}

// These are the values python counts as false. They are treated as no record at all and give way
// to a new one, unlike 5, true, "x" or [1], which update() refuses in LenientReading.
TEST_F(StoreTest, FalseLikeEntriesAreReplacedInPlace) {
  for (const char* entry : {"null", "false", "0", "0.0", "-0.0", "\"\"", "[]", "{}"}) {
    auto b = brain_on(std::string("{\"8.8.8.8\": ") + entry + ", \"9.9.9.9\": {}}");
    std::optional<Sighting> s = b->update("8.8.8.8", 443);
    ASSERT_TRUE(s) << entry;
    EXPECT_EQ(s->hits, 1) << entry;
    // The new record takes the old one's position instead of moving to the end.
    EXPECT_EQ(b->db.at(0).first, "8.8.8.8") << entry;
    // Only a newly made record has "first", so its presence shows that even {} was replaced and
    // not filled in.
    EXPECT_NE(b->db.find("8.8.8.8")->as_object().find("first"), nullptr) << entry;
  }
}

// 4003 records: the three least recently seen go, equal "last" ordered by address.
TEST_F(StoreTest, PruningDropsTheLeastRecentlySeen) {
  // The first 3998 records have "last" from 1000 up and are all kept. Of the five added below, the
  // missing "last" counts as 0, true as 1, and then comes 5.0; those three go, which leaves 4000.
  std::string file = "{";
  for (int i = 0; i < 3998; ++i)
    file += "\"a" + std::to_string(i) + "\": {\"last\": " + std::to_string(1000 + i) + "}, ";
  file +=
      "\"9.9.9.9\": {\"last\": 5.0}, \"2.2.2.2\": {\"last\": 7}, \"8.8.8.8\": {\"hits\": 1}, "
      "\"1.1.1.1\": {\"last\": 7.0}, \"0.0.0.0\": {\"last\": true}}";
  auto b = brain_on(file);
  ASSERT_EQ(b->size(), 4003u);
  // Loading leaves the flag clear, so it is set by hand; an update would do it too but would
  // change a record.
  b->_dirty = true;
  b->save();
  EXPECT_FALSE(b->_dirty);
  // A second store reads the file back, which shows that the pruned set is what reached the disk.
  auto back = brain_on();
  ASSERT_EQ(back->size(), 4000u);
  for (const char* gone : {"8.8.8.8", "0.0.0.0", "9.9.9.9"})
    EXPECT_EQ(back->db.find(gone), nullptr) << gone;
  EXPECT_EQ(back->db.at(0).first, "a0");
  EXPECT_EQ(back->db.at(3998).first, "2.2.2.2");
  EXPECT_EQ(back->db.at(3999).first, "1.1.1.1");
}

// A store far larger than it keeps (a big file loaded) is pruned to the right
// records, each whole and in its place, and the store goes on working. One
// record holds a list longer than the steps in which the reader gives read text
// back, so its key and its address wait for their value meanwhile, some pages
// into the text.
TEST_F(StoreTest, PruningAFarLargerStoreKeepsEachRecordWhole) {
  constexpr int N = 100'000;  // "last" of r<i> is i * 7919 % N: every value once
  std::string file = "{", want = "{";
  int seen_last = 0;
  for (int i = 1; i < N; ++i) {
    const int last = static_cast<int>(int64_t{i} * 7919 % N);
    std::string rec = "\"r" + std::to_string(i) + "\": {\"hits\": " + std::to_string(i) +
                      ", \"x\": [" + std::to_string(i) +
                      ", \"t\"], \"last\": " + std::to_string(last) + "}, ";
    file += rec;
    if (last >= N - 3999) want += rec;
    if (last == N - 1) seen_last = i;
    if (i == 1000) {
      rec = "\"0.0.0.0\": {\"note\": [";
      for (int k = 0; k < 1'500'000; ++k) rec += (k ? ", " : "") + std::to_string(k);
      rec += "], \"last\": " + std::to_string(N) + "}, ";
      file += rec;
      want += rec;
    }
  }
  file.replace(file.size() - 2, 2, "}");
  want.replace(want.size() - 2, 2, "}");
  auto b = brain_on(file);
  ASSERT_EQ(b->size(), static_cast<std::size_t>(N));
  b->_dirty = true;
  b->save();
  EXPECT_FALSE(b->_dirty) << log_messages().back();
  EXPECT_TRUE(testing::read_all(db_path) == want) << "the saved store is not the kept records";
  ASSERT_EQ(b->size(), 4000u);
  const std::string kept = "r" + std::to_string(seen_last);
  ASSERT_NE(b->db.find(kept), nullptr);
  std::optional<Sighting> s = b->update(kept, 443);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->hits, seen_last + 1);
  EXPECT_EQ(b->size(), 4000u);
  s = b->update("r1", 443);  // pruned: a new record, at the end
  ASSERT_TRUE(s);
  EXPECT_EQ(s->hits, 1);
  EXPECT_EQ(b->db.at(4000).first, "r1");
}

// 4001 records: of "b" and "z" the one whose "last" is below by exact value goes,
// as python's sort orders ints and floats. Most pairs are equal as doubles, where
// the address would decide and drop "b".
TEST_F(StoreTest, PruningOrdersNumbersByTheirExactValue) {
  // 9007199254740993 is 2^53 + 1 and becomes 9007199254740992 as a double, so converting before
  // comparing makes a false tie. The row with 4503599627370495.5 covers the opposite shortcut:
  // cutting the real to an integer would tie it with 4503599627370495.
  static const struct {
    const char* name;
    const char* b_last;
    const char* z_last;  // below b_last by exact value
  } cases[] = {
      {"integers above 2^53", "9007199254740993", "9007199254740992"},
      {"an integer above the real it rounds to", "9007199254740993", "9007199254740992.0"},
      {"a real above the integer that rounds to it", "18014398509481984.0", "18014398509481983"},
      {"a real above a 64-bit integer by its fraction", "4503599627370495.5", "4503599627370495"},
      {"integers beyond 64 bits", "100000000000000000001", "100000000000000000000"},
      {"beyond 64 bits, against the real it rounds to", "1e20", "99999999999999999999"},
      {"the largest 64-bit integer below 2^63", "9.223372036854775808e18", "9223372036854775807"},
      {"negative integers beyond 64 bits", "-100000000000000000000", "-100000000000000000001"},
      {"negative, against a real", "-1e20", "-100000000000000000001"},
      {"NaN goes first", "-Infinity", "NaN"},
  };
  for (const auto& c : cases) {
    std::string file = "{";
    // 3999 fillers far above both values, plus "b" and "z", make one record too many, so exactly
    // one of the two has to go.
    for (int i = 0; i < 3999; ++i) file += "\"a" + std::to_string(i) + "\": {\"last\": 1e300}, ";
    file +=
        std::string("\"b\": {\"last\": ") + c.b_last + "}, \"z\": {\"last\": " + c.z_last + "}}";
    auto b = brain_on(file);
    b->_dirty = true;
    b->save();
    EXPECT_FALSE(b->_dirty) << c.name;
    EXPECT_NE(b->db.find("b"), nullptr) << c.name;
    EXPECT_EQ(b->db.find("z"), nullptr) << c.name;
  }
}

// Texts are ordered among themselves when all the "last" values are texts. With 4002 records two
// go: "z" because "a" sorts before "b", then the lowest address among the equal rest.
TEST_F(StoreTest, PruningByTextLastsAndTies) {
  std::string file = "{";
  for (int i = 0; i < 4000; ++i) file += "\"a" + std::to_string(i) + "\": {\"last\": \"b\"}, ";
  file += "\"z\": {\"last\": \"a\"}, \"y\": {\"last\": \"b\"}}";
  auto b = brain_on(file);
  b->_dirty = true;
  b->save();
  ASSERT_EQ(b->size(), 4000u);
  EXPECT_EQ(b->db.find("z"), nullptr);
  EXPECT_EQ(b->db.find("a0"), nullptr);  // "a0" < "a1" < ... < "y" among the ties
  EXPECT_NE(b->db.find("y"), nullptr);
}

// A record whose "last" cannot be ordered against the numbers (or that is no
// record at all) goes first, whatever the others hold, and the save goes on.
// Among such records garbage goes before texts, and texts go by their text.
TEST_F(StoreTest, RecordsThatCannotBeOrderedArePrunedFirst) {
  static const struct {
    const char* name;
    const char* odd;  // records after 3999 whose "last" are 1 ... 3999
    std::vector<const char*> gone, kept;
  } cases[] = {
      {"a text among numbers",
       R"("odd": {"last": "yesterday"}, "zero": {"last": 0})",
       {"odd"},
       {"zero"}},
      {"last null", R"("odd": {"last": null}, "zero": {"last": 0})", {"odd"}, {"zero"}},
      {"last a list", R"("odd": {"last": [1]}, "zero": {"last": 0})", {"odd"}, {"zero"}},
      {"last an object", R"("odd": {"last": {}}, "zero": {"last": 0})", {"odd"}, {"zero"}},
      {"not an object", R"("odd": 7, "zero": {"last": 0})", {"odd"}, {"zero"}},
      {"a text before NaN", R"("nan": {"last": NaN}, "odd": {"last": "0"})", {"odd"}, {"nan"}},
      {"garbage before a text", R"("t": {"last": "a"}, "odd": {"last": null})", {"odd"}, {"t"}},
      {"texts by their text",
       R"("t": {"last": "b"}, "odd": {"last": "a"}, "u": {"last": "c"})",
       {"odd", "t"},
       {"u"}},
  };
  for (const auto& c : cases) {
    std::string file = "{";
    for (int i = 1; i < 4000; ++i)
      file += "\"a" + std::to_string(i) + "\": {\"last\": " + std::to_string(i) + "}, ";
    file += std::string(c.odd) + "}";
    auto b = brain_on(file);
    b->_dirty = true;
    b->save();
    EXPECT_FALSE(b->_dirty) << c.name << ": " << log_messages().back();
    EXPECT_EQ(b->size(), 4000u) << c.name;
    auto back = brain_on();
    EXPECT_EQ(back->size(), 4000u) << c.name;
    for (const char* gone : c.gone)
      EXPECT_EQ(back->db.find(gone), nullptr) << c.name << ": " << gone;
    for (const char* kept : c.kept)
      EXPECT_NE(back->db.find(kept), nullptr) << c.name << ": " << kept;
    EXPECT_NE(back->db.find("a1"), nullptr) << c.name;
  }
}

}  // namespace
}  // namespace orv
