#include <windows.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <utility>

#include "overlay/platform/frame_canvas.h"
#include "overlay/platform/frame_push.h"

namespace orv {

namespace {

// A translucent borderless window on Windows is a layered window: the system
// keeps its pixels and blends them over the desktop itself, and the program
// hands it new pixels with UpdateLayeredWindowIndirect from a device context,
// naming the rectangle that changed. Qt does the same from its backing store
// after a repaint that builds regions and opens a painter on the window at
// every frame; here each frame is painted into an image of the pusher's own
// (frame_canvas.h), its boxes are copied into a DIB section as large as the
// window that holds what the window shows, and the window is updated from it
// over the boxes' bounding rectangle. Between the boxes that rectangle takes
// the section's pixels as they were, which are the window's own. Qt's
// repainting of the window is switched off; the system asks a layered window
// for no repaint.
class WindowsFramePush final : public FramePush {
 public:
  WindowsFramePush(QWidget& w, PaintFrame paint, HWND hwnd, HDC dc)
      : window_(w), paint_(std::move(paint)), hwnd_(hwnd), dc_(dc) {}
  ~WindowsFramePush() override {
    drop_section();
    DeleteDC(dc_);
  }

  // A section as large as the window, its pixels transparent; false if the
  // system has none to give.
  bool make_section() {
    drop_section();
    const QSize size = window_.size();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.width();
    info.bmiHeader.biHeight = -size.height();  // top row first, as QImage
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The system hands out a new section's memory zeroed: transparent black.
    section_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section_) return false;
    old_bitmap_ = SelectObject(dc_, section_);
    shown_ = QImage(static_cast<uchar*>(bits), size.width(), size.height(),
                    QImage::Format_ARGB32_Premultiplied);
    whole_ = true;
    return true;
  }

  void push(const RepaintBoxes& boxes) override {
    if (shown_.size() != window_.size() && !make_section()) return;
    const RepaintBoxes r = boxes.intersected(shown_.rect());
    if (r.empty()) return;
    const QRect box = painted_box(r, shown_.rect());
    QImage& image = scratch_.at_least(box.size());
    QPainter& painter = scratch_.painter();
    for (const QRect& part : r) clear_pixels(image, part.translated(-box.topLeft()));
    // Note: no clip to the boxes: whatever is drawn outside them is neither
    // cleared nor copied, and within them a clip would change no pixel.
    painter.setTransform(QTransform::fromTranslate(-box.left(), -box.top()));
    paint_(painter);
    for (const QRect& part : r) copy(part, part.translated(-box.topLeft()));
    update(r.bounding_rect());
  }

 private:
  void drop_section() {
    if (!section_) return;
    shown_ = QImage();
    SelectObject(dc_, old_bitmap_);
    DeleteObject(section_);
    section_ = nullptr;
  }

  // The pixels of `from` in the scratch image to `to` in the section.
  void copy(const QRect& to, const QRect& from) {
    const size_t row_bytes = static_cast<size_t>(from.width()) * 4;
    for (int i = 0; i < from.height(); ++i)
      std::memcpy(shown_.scanLine(to.top() + i) + to.left() * 4,
                  scratch_.image().constScanLine(from.top() + i) + from.left() * 4, row_bytes);
  }

  // The window takes the section's pixels within `dirty`, all of them after a
  // new section: until then the window's pixels outside `dirty` may be none
  // the section holds.
  void update(const QRect& dirty) {
    const RECT rect{dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1};
    POINT from{0, 0};
    const BLENDFUNCTION blend{
        AC_SRC_OVER, 0, static_cast<BYTE>(qRound(255 * window_.windowOpacity())), AC_SRC_ALPHA};
    // No place or size: the window keeps them, and the section has its size.
    UPDATELAYEREDWINDOWINFO info{
        sizeof(info), nullptr, nullptr, nullptr,   dc_,
        &from,        0,       &blend,  ULW_ALPHA, whole_ ? nullptr : &rect};
    if (UpdateLayeredWindowIndirect(hwnd_, &info)) whole_ = false;
  }

  QWidget& window_;
  const PaintFrame paint_;
  const HWND hwnd_;
  const HDC dc_;
  HBITMAP section_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  QImage shown_;       // the section's pixels: what the window shows
  bool whole_ = true;  // the window is yet to take the whole section
  FrameCanvas scratch_;
};

}  // namespace

std::unique_ptr<FramePush> make_frame_push(QWidget& window, PaintFrame paint) {
  // Another platform plugin (the tests' offscreen one) has no window of the system.
  if (QGuiApplication::platformName() != QLatin1String("windows")) return nullptr;
  if (window.devicePixelRatioF() != 1.0 || !window.testAttribute(Qt::WA_TranslucentBackground))
    return nullptr;
  const auto hwnd = reinterpret_cast<HWND>(window.winId());
  // Only a layered window takes its pixels this way.
  if (!hwnd || !(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED)) return nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  auto push = std::make_unique<WindowsFramePush>(window, std::move(paint), hwnd, dc);
  if (!push->make_section()) return nullptr;
  window.setUpdatesEnabled(false);  // the pusher's from here on
  return push;
}

}  // namespace orv
