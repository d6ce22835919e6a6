#include "overlay/frame_canvas.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int MARGIN = 32;
}  // namespace

QRect painted_box(const RepaintBoxes& r, const QRect& window) {
  return r.bounding_rect().adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN) & window;
}

void clear_pixels(QImage& image, const QRect& at) {
  for (int row = at.top(); row <= at.bottom(); ++row)
    std::memset(image.scanLine(row) + at.left() * 4, 0, static_cast<size_t>(at.width()) * 4);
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
