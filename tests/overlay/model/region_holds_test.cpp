// The checks a frame makes on the bounding shape without building a region
// (whether a region holds a rectangle, the rows that make up what is drawn),
// and the grown shape built as a banded region, against QRegion's own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "overlay/model/drawn_bounds.h"
#include "overlay/model/region_holds.h"
#include "tests/support/drawn_pixels.h"

namespace orv::testing {
namespace {

TEST(RegionHolds, AgreesWithSubtracting) {
  // Two boxes side by side (one band), a narrower one under them, one below
  // that, and a tall one to the right that cuts them all into bands of two
  // rectangles, with a box two rows below it: a rectangle can be held by
  // several of the region's rectangles together, one in each band.
  QRegion region(QRect(0, 0, 10, 10));
  region += QRect(10, 0, 10, 10);
  region += QRect(4, 10, 8, 4);
  region += QRect(0, 14, 20, 6);
  region += QRect(30, 0, 5, 30);
  region += QRect(30, 32, 5, 4);  // two rows below the tall one
  const struct {
    const char* name;
    QRect r;
    bool held;
  } cases[] = {
      {"inside one", QRect(2, 2, 4, 4), true},
      {"across the two side by side", QRect(5, 2, 10, 4), true},
      {"down past the narrower one", QRect(2, 8, 4, 8), false},
      {"down through the narrower one", QRect(5, 5, 5, 12), true},
      {"across two rectangles of a band", QRect(15, 2, 20, 2), false},
      {"down the tall one through every band", QRect(31, 0, 3, 30), true},
      {"over the rows between the tall one and the box below", QRect(31, 28, 3, 6), false},
      {"the box below the tall one", QRect(30, 32, 5, 4), true},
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

// The first whole pixel that the disc of radius `reach` around `c` touches and
// `region` leaves out, as "(x, y)"; "" when there is none.
std::string first_touched_outside(QPointF c, double reach, const QRegion& region) {
  const int left = static_cast<int>(std::floor(c.x() - reach)) - 1;
  const int top = static_cast<int>(std::floor(c.y() - reach)) - 1;
  for (int y = top; y <= top + 2 * reach + 3; ++y)
    for (int x = left; x <= left + 2 * reach + 3; ++x) {
      // The pixel's nearest point to the centre.
      const double dx = std::max({0.0, x - c.x(), c.x() - (x + 1)});
      const double dy = std::max({0.0, y - c.y(), c.y() - (y + 1)});
      if (dx * dx + dy * dy < reach * reach && !region.contains(QPoint(x, y)))
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  return "";
}

// The rows a frame checks hold every pixel the discs and the bubble touch and
// no pixel beyond their boxes, and the grown shape it sends is those pixels
// grown by the room.
TEST(CoveringRows, HoldTheDiscsAndGrowIntoTheShape) {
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
    covering_rows(b, c.reach, c.dpr, rows);
    const QRegion covering = region_of(rows);
    QRegion boxes;
    for (const QPointF& orb : b.orbs) {
      const QPointF centre = orb * c.dpr;
      const double reach = c.reach * c.dpr;
      EXPECT_EQ(first_touched_outside(centre, reach, covering), "") << c.name;
      boxes += QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect();
    }
    const QRect bubble =
        QRectF(c.bubble.topLeft() * c.dpr, c.bubble.size() * c.dpr).toAlignedRect();
    EXPECT_TRUE(QRegion(bubble).subtracted(covering).isEmpty()) << c.name << ": bubble";
    EXPECT_TRUE(covering.subtracted(boxes | bubble).isEmpty()) << c.name << ": beyond the boxes";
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

// The grown shape is built band by band from each disc's rows: over sub-pixel
// places, small and large discs, apart, overlapping and merged, and rooms that
// are and are not a multiple of a row, it is the rows grown, as QRegion has it.
TEST(CoveringRows, GrownShapeIsTheRowsGrownForAnyPlaceAndRoom) {
  QVector<QRect> rows, grown;
  for (double reach : {0.4, 2.5, 9.3, 31.7}) {
    for (int room : {0, 1, 5, 12}) {
      for (double shift = 0; shift < 1; shift += 0.23) {
        for (double apart : {0.0, 0.3, 7.0, 80.0}) {
          DrawnBounds b;
          b.orbs[0] = {100 + shift, 100 + shift / 2};
          b.orbs[1] = b.orbs[0] + QPointF(apart, -apart / 2);
          b.empty = false;
          covering_rows(b, reach, 1.0, rows);
          QRegion want;
          for (const QRect& r : rows)
            if (!r.isEmpty()) want += r.adjusted(-room, -room, room, room);
          grown_covering_rows(b, reach, 1.0, room, grown);
          EXPECT_EQ(grown, QVector<QRect>(want.begin(), want.end()))
              << "reach " << reach << " room " << room << " shift " << shift << " apart " << apart;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orv::testing
