// The boxes a frame repaints: they must cover every rectangle added, stay
// within their capacity, and merge only where merging costs no extra pixels
// (or when full).

#include <gtest/gtest.h>

#include <QRegion>
#include <string>
#include <vector>

#include "overlay/model/repaint_boxes.h"

namespace orv {

namespace {

std::string text(const RepaintBoxes& b) {
  std::string out;
  for (const QRect& r : b)
    out += "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
           std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
  return out;
}

int count(const RepaintBoxes& b) { return static_cast<int>(b.end() - b.begin()); }

TEST(RepaintBoxesTest, MergesOnlyWhereItCostsNoPixels) {
  const struct {
    const char* name;
    std::vector<QRect> added;
    std::vector<QRect> want;  // in any order
  } cases[] = {
      {"nothing", {}, {}},
      {"an empty rectangle", {QRect(5, 5, 0, 10)}, {}},
      {"the same box twice (merged orbs)",
       {QRect(0, 0, 100, 100), QRect(0, 0, 100, 100)},
       {QRect(0, 0, 100, 100)}},
      {"one inside the other",
       {QRect(10, 10, 5, 5), QRect(0, 0, 100, 100)},
       {QRect(0, 0, 100, 100)}},
      {"last frame's box and this one's, 15 px on",
       {QRect(0, 0, 100, 100), QRect(15, 10, 100, 100)},
       {QRect(0, 0, 115, 110)}},
      {"side by side", {QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)}, {QRect(0, 0, 20, 10)}},
      {"an orb and its bubble far above",
       {QRect(0, 200, 80, 80), QRect(0, 0, 300, 60)},
       {QRect(0, 200, 80, 80), QRect(0, 0, 300, 60)}},
      {"touching at a corner only",
       {QRect(0, 0, 10, 10), QRect(10, 10, 10, 10)},
       {QRect(0, 0, 10, 10), QRect(10, 10, 10, 10)}},
      {"a third box that bridges two",
       {QRect(0, 0, 10, 10), QRect(20, 0, 10, 10), QRect(5, 0, 20, 10)},
       {QRect(0, 0, 30, 10)}},
  };
  for (const auto& c : cases) {
    RepaintBoxes b;
    for (const QRect& r : c.added) b.add(r);
    QRegion want;
    for (const QRect& r : c.want) want += r;
    EXPECT_EQ(count(b), static_cast<int>(c.want.size())) << c.name << ": " << text(b);
    EXPECT_EQ(b.region(), want) << c.name << ": " << text(b);
  }
}

TEST(RepaintBoxesTest, WhenFullStillCoversEverythingAdded) {
  RepaintBoxes b;
  QRegion added;
  for (int i = 0; i < 3 * RepaintBoxes::CAPACITY; ++i) {
    const QRect r(i * 37 % 500, i * 91 % 400, 3 + i % 5, 2 + i % 7);
    b.add(r);
    added += r;
  }
  EXPECT_LE(count(b), RepaintBoxes::CAPACITY);
  EXPECT_TRUE(added.subtracted(b.region()).isEmpty()) << text(b);
}

TEST(RepaintBoxesTest, MovedAndCutToAWindow) {
  RepaintBoxes b;
  b.add(QRect(-20, -20, 50, 50));
  b.add(QRect(500, 0, 40, 40));
  EXPECT_EQ(b.translated(QPoint(20, 20)).region(),
            QRegion(0, 0, 50, 50) + QRegion(520, 20, 40, 40));
  const RepaintBoxes inside = b.intersected(QRect(0, 0, 200, 200));
  EXPECT_EQ(inside.region(), QRegion(0, 0, 30, 30));
  EXPECT_EQ(inside.bounding_rect(), QRect(0, 0, 30, 30));
}

}  // namespace

}  // namespace orv
