#pragma once
// A region kept as a plain list of rectangles in y-x banded order: bands of
// equal top and height from top to bottom, each band's rectangles from left to
// right, apart from one another, and no two touching bands with the same
// spans. The same pixels always make the same list, so two regions compare as
// lists, and the list is what the X Shape extension takes as YXBanded.
// Building one into a list kept by the caller allocates nothing once the list
// has room.

#include <QRect>
#include <QVector>

namespace orv {

// The union of `rects` (in any order; they may overlap, some may be empty)
// into `out`.
void banded_union(const QVector<QRect>& rects, QVector<QRect>& out);

}  // namespace orv
