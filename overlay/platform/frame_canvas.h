#pragma once
// What the frame pushers share: the box a frame is painted in, and an image of
// their own, kept between frames with a painter open on it, so that a frame
// sets no painter up and allocates nothing.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>

#include "overlay/model/repaint_boxes.h"

namespace orv {

// The box a frame with repaint boxes `r` paints in: their bounds with a margin,
// held inside `window`, so that whatever the painter cuts off at the image's
// edge lies far from every pixel pushed, as the window's own edges do for a
// full repaint.
QRect painted_box(const RepaintBoxes& r, const QRect& window);

// `n` rounded up to a size that leaves room for a slightly larger frame.
inline int roomy(int n) { return (n + 63) & ~63; }

// Makes the pixels of `image` within `at` transparent.
void clear_pixels(QImage& image, const QRect& at);

class FrameCanvas {
 public:
  FrameCanvas() = default;
  FrameCanvas(const FrameCanvas&) = delete;
  FrameCanvas& operator=(const FrameCanvas&) = delete;
  ~FrameCanvas() {
    if (painter_.isActive()) painter_.end();
  }

  // The image, grown (never shrunk) when a frame needs more than it has.
  QImage& at_least(QSize size);
  const QImage& image() const { return image_; }
  QPainter& painter() { return painter_; }

 private:
  QImage image_;
  QPainter painter_;  // open on image_ while it has pixels; ended before it goes
};

}  // namespace orv
