// The checks a frame makes on the bounding shape without building a region
// (whether a region holds a rectangle, the rows that make up what is drawn),
// and the grown shape built as a banded region.

#include <gtest/gtest.h>

#include "overlay/drawn_bounds.h"
#include "overlay/region_holds.h"

namespace orv::testing {
namespace {

TEST(RegionHolds, AgreesWithSubtracting) {
  // Two boxes side by side (one band) and one below with a gap between: a
  // rectangle can be held by several of the region's rectangles together.
  QRegion region(QRect(0, 0, 10, 10));
  region += QRect(10, 0, 10, 10);
  region += QRect(0, 14, 20, 6);
  const struct {
    const char* name;
    QRect r;
    bool held;
  } cases[] = {
      {"inside one", QRect(2, 2, 4, 4), true},
      {"across the two side by side", QRect(5, 2, 10, 4), true},
      {"over the gap", QRect(2, 8, 4, 8), false},
      {"a pixel out on the right", QRect(15, 2, 6, 4), false},
      {"the whole band below", QRect(0, 14, 20, 6), true},
      {"the bottom-right pixel", QRect(19, 19, 1, 1), true},
      {"just below", QRect(0, 20, 1, 1), false},
      {"empty", QRect(50, 50, 0, 4), true},
  };
  const QVector<QRect> rects(region.begin(), region.end());
  for (const auto& c : cases) {
    EXPECT_EQ(region_holds(rects, c.r), c.held) << c.name;
    EXPECT_EQ(QRegion(c.r).subtracted(region).isEmpty(), c.held) << c.name << " (reference)";
  }
  EXPECT_FALSE(region_holds({}, QRect(0, 0, 1, 1))) << "an empty region holds nothing";
}

// The rows a frame checks and the grown shape it sends are the same pixels as
// covering_pixels, and that grown by the room.
TEST(CoveringPixels, RowsAndGrownShapeAgree) {
  const struct {
    const char* name;
    QPointF first, second;
    QRectF bubble;
    double reach, dpr;
    int room;
  } cases[] = {
      {"apart", {60.3, 60.7}, {140.5, 80.2}, {}, 31.7, 1.0, 12},
      {"overlapping, with a bubble", {60, 60}, {75.4, 44.6}, {90, 10, 120, 40.5}, 31.7, 1.5, 12},
      {"merged, a room that is no multiple of a row", {60.5, 60.5}, {60.5, 60.5}, {}, 31.7, 2.0, 5},
      {"discs of a row or two", {10.2, 10.9}, {40, 10}, {}, 2.5, 1.0, 12},
  };
  QVector<QRect> rows, grown;
  for (const auto& c : cases) {
    DrawnBounds b;
    b.orbs[0] = c.first;
    b.orbs[1] = c.second;
    b.bubble = c.bubble;
    b.empty = false;
    const QRegion covering = covering_pixels(b, c.reach, c.dpr);
    covering_rows(b, c.reach, c.dpr, rows);
    QRegion joined;
    for (const QRect& r : rows) joined += r;
    EXPECT_TRUE((joined ^ covering).isEmpty()) << c.name << ": rows";
    QRegion each_grown;
    for (const QRect& r : covering) each_grown += r.adjusted(-c.room, -c.room, c.room, c.room);
    grown_covering_rows(b, c.reach, c.dpr, c.room, grown);
    EXPECT_EQ(grown, QVector<QRect>(each_grown.begin(), each_grown.end())) << c.name << ": grown";
  }
  covering_rows(DrawnBounds(), 31.7, 1.0, rows);
  EXPECT_TRUE(rows.isEmpty()) << "nothing drawn yet";
  grown_covering_rows(DrawnBounds(), 31.7, 1.0, 12, grown);
  EXPECT_TRUE(grown.isEmpty()) << "nothing drawn yet";
}

}  // namespace
}  // namespace orv::testing
