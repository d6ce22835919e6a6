#include "overlay/model/repaint_boxes.h"

#include <cstdint>

namespace orv {

namespace {

int64_t area(const QRect& r) { return int64_t(r.width()) * r.height(); }

}  // namespace

void RepaintBoxes::add(QRect r) {
  if (r.isEmpty()) return;
  // Each merge may let the grown box take in another one.
  for (int i = 0; i < count_;) {
    const QRect both = at_[i] | r;
    if (area(both) <= area(at_[i]) + area(r)) {
      r = both;
      remove(i);
      i = 0;
    } else {
      ++i;
    }
  }
  if (count_ == CAPACITY) {
    // Full: into the box it grows least.
    int best = 0;
    for (int i = 1; i < count_; ++i)
      if (area(at_[i] | r) - area(at_[i]) < area(at_[best] | r) - area(at_[best])) best = i;
    r |= at_[best];
    remove(best);
    add(r);
    return;
  }
  at_[count_++] = r;
}

void RepaintBoxes::add(const RepaintBoxes& other) {
  for (const QRect& r : other) add(r);
}

RepaintBoxes RepaintBoxes::translated(QPoint by) const {
  RepaintBoxes out = *this;
  for (int i = 0; i < out.count_; ++i) out.at_[i].translate(by);
  return out;
}

RepaintBoxes RepaintBoxes::intersected(const QRect& bounds) const {
  RepaintBoxes out;
  for (const QRect& r : *this) out.add(r & bounds);
  return out;
}

QRect RepaintBoxes::bounding_rect() const {
  QRect out;
  for (const QRect& r : *this) out |= r;
  return out;
}

QRegion RepaintBoxes::region() const {
  QRegion out;
  for (const QRect& r : *this) out += r;
  return out;
}

}  // namespace orv
