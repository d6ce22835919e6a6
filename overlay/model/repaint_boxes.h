#pragma once
// A handful of whole-pixel rectangles that together cover what a frame
// repaints, kept in place (a QRegion allocates at every change, sixty times a
// second). Rectangles that overlap are merged into their bounding rectangle
// when that covers no more pixels than the two apart, so the list stays short
// and a frame sends few requests; the pixels a merge adds are cleared and
// painted like the rest, so what the window shows stays the same.

#include <QPoint>
#include <QRect>
#include <QRegion>

namespace orv {

class RepaintBoxes {
 public:
  static constexpr int CAPACITY = 8;

  void add(QRect r);
  void add(const RepaintBoxes& other);
  RepaintBoxes translated(QPoint by) const;
  // The boxes cut to `bounds`.
  RepaintBoxes intersected(const QRect& bounds) const;

  bool empty() const { return count_ == 0; }
  const QRect* begin() const { return at_; }
  const QRect* end() const { return at_ + count_; }
  QRect bounding_rect() const;
  QRegion region() const;

 private:
  void remove(int i) { at_[i] = at_[--count_]; }
  QRect at_[CAPACITY];
  int count_ = 0;
};

}  // namespace orv
