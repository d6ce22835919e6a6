#include <windows.h>

#include <QPainter>
#include <QWidget>
#include <cmath>

#include "overlay/window_shape.h"

namespace {

// The faintest colour a layered window still counts as there: alpha 0 would let
// the press through, and alpha 1 of black darkens what lies beneath by 1/255.
const QColor HIT_TESTABLE(0, 0, 0, 1);

// A translucent top-level window on Windows is a layered window, and a layered
// window takes the pointer on every pixel whose alpha is not 0: the glow's faint
// edge, the pulse ring and the bubble's fill would swallow the user's clicks.
// So the window is kept transparent to input (WS_EX_TRANSPARENT) except while
// the pointer, as the pointer poll last sampled it, lies over a core; there the
// ring and the glow beneath it make every pixel hit-testable.
//
// While switched off nothing is drawn, so no press would reach the program and
// the ON/OFF popup could not be opened again: the cores are then painted in a
// colour of alpha 1 (invisible, yet hit-testable) and the window takes input.
// Switching back on repaints that place, which clears it.
class WindowsWindowShape final : public WindowShape {
 public:
  explicit WindowsWindowShape(QWidget& w) : window_(w) {
    // Never activated by a press on it: the user's window keeps the keyboard.
    const HWND hwnd = handle();
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
  }

  void follow(const DrawnBounds& companion, bool on) override {
    companion_ = companion;
    on_ = on;
    set_transparent(on && !over_core(pointer_));
  }

  void pointer_at(QPointF pointer) override {
    pointer_ = pointer;
    set_transparent(on_ && !over_core(pointer));
  }

  void paint_switched_off(QWidget& window) override {
    if (companion_.empty) return;
    QPainter p(&window);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(Qt::NoPen);
    p.setBrush(HIT_TESTABLE);
    for (const QPointF& c : companion_.orbs) p.drawEllipse(c, companion_.core, companion_.core);
  }

 private:
  HWND handle() const { return reinterpret_cast<HWND>(window_.winId()); }

  bool over_core(QPointF pointer) const {
    if (companion_.empty) return false;
    for (const QPointF& c : companion_.orbs)
      if (std::hypot(pointer.x() - c.x(), pointer.y() - c.y()) <= companion_.core) return true;
    return false;
  }

  void set_transparent(bool transparent) {
    if (transparent == transparent_) return;
    const HWND hwnd = handle();
    LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    style = transparent ? (style | WS_EX_TRANSPARENT) : (style & ~LONG_PTR(WS_EX_TRANSPARENT));
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, style);
    transparent_ = transparent;
  }

  QWidget& window_;
  DrawnBounds companion_;
  bool on_ = true;
  QPointF pointer_{-1e9, -1e9};
  bool transparent_ = false;  // as the window was made
};

}  // namespace

std::unique_ptr<WindowShape> make_window_shape(QWidget& window) {
  return std::make_unique<WindowsWindowShape>(window);
}
