#include <QWidget>

#include "overlay/platform/window_shape.h"
#include "overlay/platform/windows/core_input_windows.h"

namespace orv {

namespace {

// A translucent top-level window on Windows is a layered window, and a layered
// window takes the pointer on every pixel whose alpha is not 0: the glow's
// faint edge and the bubble's fill would take clicks meant for the windows
// beneath. So the layer is transparent to input altogether (see
// overlay_window_windows.cpp) and a window per core takes the presses on the
// cores; switched off, they stay where the cores were, the way back to the
// ON/OFF popup. The system blends the layer itself: nothing to cut.
class WindowsWindowShape final : public WindowShape {
 public:
  explicit WindowsWindowShape(QWidget& window) : window_(window), cores_(window) {}

  void follow(const DrawnBounds& companion, bool, bool) override {
    const double dpr = window_.devicePixelRatioF();
    // Rows into kept buffers on every frame; the windows change only where a
    // core's pixels did, so a frame that leaves every core's pixels as they
    // were costs no heap and no call into the system but reading the layer's
    // place.
    each_core_rows(companion, dpr,
                   QRect(0, 0, static_cast<int>(window_.width() * dpr),
                         static_cast<int>(window_.height() * dpr)),
                   rows_);
    RECT r{};
    GetWindowRect(reinterpret_cast<HWND>(window_.winId()), &r);
    cores_.place(rows_, QPoint(r.left, r.top));
  }

 private:
  QWidget& window_;
  CoreInputWindows cores_;
  QVector<QRect> rows_[2];
};

}  // namespace

std::unique_ptr<WindowShape> make_window_shape(QWidget& window) {
  return std::make_unique<WindowsWindowShape>(window);
}

}  // namespace orv
