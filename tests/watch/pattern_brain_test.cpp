// Scoring, records and pruning of the pattern store.

#include "watch/pattern_brain.h"

#include <gtest/gtest.h>

#include <cmath>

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

// One value that cannot be ordered against the others makes the whole save fail. A null "last" is
// such a value, although a missing one counts as 0, and so is a text among numbers, although texts
// alone can be sorted.
TEST_F(StoreTest, PruningFailsBeforeRemovingAnything) {
  static const struct {
    const char* name;
    const char* entry;
  } cases[] = {
      {"last null", "{\"last\": null}"},    {"last a list", "{\"last\": [1]}"},
      {"last an object", "{\"last\": {}}"}, {"a text among numbers", "{\"last\": \"5\"}"},
      {"entry not an object", "7"},
  };
  for (const auto& c : cases) {
    std::string file = "{";
    // 4000 good records and the odd one exceed the limit by one, which forces the sort that has to
    // fail.
    for (int i = 0; i < 4000; ++i) file += "\"a" + std::to_string(i) + "\": {\"last\": 1}, ";
    file += std::string("\"odd\": ") + c.entry + "}";
    auto b = brain_on(file);
    b->_dirty = true;
    b->save();
    EXPECT_EQ(b->size(), 4001u) << c.name;
    // The flag stays set because nothing was stored.
    EXPECT_TRUE(b->_dirty) << c.name;
    // The file still has its original bytes, so the failure comes before the old version is
    // replaced.
    EXPECT_EQ(testing::read_all(db_path), file) << c.name;
    ASSERT_FALSE(log_messages().empty());
    // rfind with start position 0 can match only at the beginning, so this tests the prefix and
    // leaves the reason after it open.
    EXPECT_EQ(log_messages().back().rfind("WATCHER AI DB save fail: ", 0), 0u)
        << c.name << ": " << log_messages().back();
  }
}

}  // namespace
}  // namespace orv
