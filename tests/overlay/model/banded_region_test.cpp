// A banded region built from loose rectangles: the same pixels as their
// union, and the same list of rectangles QRegion keeps for them (one banded
// form per set of pixels, so that two shapes compare as lists and the X
// server may take them as YXBanded).

#include <gtest/gtest.h>

#include <QRegion>

#include "overlay/model/banded_region.h"

namespace orv::testing {
namespace {

TEST(BandedUnion, SameListAsQRegion) {
  const struct {
    const char* name;
    QVector<QRect> rects;
  } cases[] = {
      {"nothing", {}},
      {"only empty ones", {QRect(3, 3, 0, 5), QRect(1, 1, 4, 0)}},
      {"one", {QRect(2, 3, 4, 5)}},
      {"overlapping in both directions", {QRect(0, 0, 10, 10), QRect(5, 5, 10, 10)}},
      {"side by side, touching: one span", {QRect(0, 0, 5, 4), QRect(5, 0, 5, 4)}},
      {"one above the other, touching, same width: one rectangle",
       {QRect(0, 4, 8, 4), QRect(0, 0, 8, 4)}},
      {"a gap between two bands", {QRect(0, 0, 8, 2), QRect(0, 5, 8, 2)}},
      {"two spans in a band, joined below",
       {QRect(0, 0, 3, 6), QRect(6, 0, 3, 6), QRect(0, 4, 9, 2)}},
      {"a hole", {QRect(0, 0, 9, 3), QRect(0, 3, 3, 3), QRect(6, 3, 3, 3), QRect(0, 6, 9, 3)}},
      {"one inside another, listed first", {QRect(2, 2, 2, 2), QRect(0, 0, 8, 8)}},
      {"rows of a disc grown into each other, out of order",
       {QRect(-4, 8, 20, 12), QRect(0, 0, 12, 12), QRect(2, -6, 8, 10), QRect(-2, 14, 16, 4),
        QRect(30, 2, 6, 6)}},
      {"negative coordinates", {QRect(-20, -20, 5, 5), QRect(-17, -18, 5, 1)}},
  };
  QVector<QRect> out = {QRect(1, 1, 1, 1)};  // left from before: cleared
  for (const auto& c : cases) {
    QRegion reference;
    for (const QRect& r : c.rects) reference += r;
    banded_union(c.rects, out);
    EXPECT_EQ(out, QVector<QRect>(reference.begin(), reference.end())) << c.name;
  }
}

}  // namespace
}  // namespace orv::testing
