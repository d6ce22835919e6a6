#include "overlay/platform/frame_canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace orv {

namespace {
constexpr int MARGIN = 32;
}  // namespace

QRect painted_box(const RepaintBoxes& r, const QRect& window) {
  return r.bounding_rect().adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN) & window;
}

void clear_pixels(QImage& image, const QRect& at) {
  if (at.isEmpty()) return;
  // One look-up of the pixels, not one per row: each asks whether the image
  // must be detached first.
  const std::ptrdiff_t stride = image.bytesPerLine();
  uchar* row = image.bits() + at.top() * stride + at.left() * 4;
  for (int n = 0; n < at.height(); ++n, row += stride)
    std::memset(row, 0, static_cast<size_t>(at.width()) * 4);
}

QImage& FrameCanvas::at_least(QSize size) {
  if (image_.width() < size.width() || image_.height() < size.height()) {
    if (painter_.isActive()) painter_.end();
    image_ = QImage(std::max(image_.width(), roomy(size.width())),
                    std::max(image_.height(), roomy(size.height())),
                    QImage::Format_ARGB32_Premultiplied);
    painter_.begin(&image_);
  }
  return image_;
}

}  // namespace orv
