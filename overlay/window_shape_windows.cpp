#include <QWidget>

#include "overlay/core_input_windows.h"
#include "overlay/window_shape.h"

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

  void follow(const DrawnBounds& companion, bool) override {
    const double dpr = window_.devicePixelRatioF();
    // A steady frame (the orb breathing at rest) moves no core: no work.
    if (placed_ && dpr == dpr_ && same_cores(companion, last_)) return;
    placed_ = true;
    dpr_ = dpr;
    last_ = companion;
    QRegion each[2];
    each_core_pixels(companion, dpr,
                     QRect(0, 0, static_cast<int>(window_.width() * dpr),
                           static_cast<int>(window_.height() * dpr)),
                     each);
    RECT r{};
    GetWindowRect(reinterpret_cast<HWND>(window_.winId()), &r);
    cores_.place(each, QPoint(r.left, r.top));
  }

 private:
  static bool same_cores(const DrawnBounds& a, const DrawnBounds& b) {
    return a.empty == b.empty && a.core == b.core && a.orbs[0] == b.orbs[0] &&
           a.orbs[1] == b.orbs[1];
  }

  QWidget& window_;
  CoreInputWindows cores_;
  DrawnBounds last_;
  double dpr_ = 0;
  bool placed_ = false;
};

}  // namespace

std::unique_ptr<WindowShape> make_window_shape(QWidget& window) {
  return std::make_unique<WindowsWindowShape>(window);
}
