#include <QPainter>
#include <QWidget>

#include "overlay/window_shape.h"

namespace {

// The faintest colour a layered window still counts as there: alpha 0 would let
// the press through, and alpha 1 of black darkens what lies beneath by 1/255.
const QColor HIT_TESTABLE(0, 0, 0, 1);

// A translucent top-level window on Windows is a layered window, and a layered
// window takes the pointer exactly on its pixels whose alpha is not 0: every
// click beside the companion reaches the windows beneath. (The glow's faint edge
// and the bubble's fill take clicks too.)
//
// While switched off nothing is drawn, so no press would reach the program and
// the ON/OFF popup could not be opened again: the cores are then painted in a
// colour of alpha 1 (invisible, yet hit-testable). Switching back on repaints
// that place, which clears it.
class WindowsWindowShape final : public WindowShape {
 public:
  void follow(const DrawnBounds& companion, bool on) override {
    companion_ = companion;
    on_ = on;
  }

  void paint_switched_off(QWidget& window) override {
    // Only the cores it was told about on switching off (follow with `on` false).
    if (on_ || companion_.empty) return;
    QPainter p(&window);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setPen(Qt::NoPen);
    p.setBrush(HIT_TESTABLE);
    for (const QPointF& c : companion_.orbs) p.drawEllipse(c, companion_.core, companion_.core);
  }

 private:
  DrawnBounds companion_;
  bool on_ = true;
};

}  // namespace

std::unique_ptr<WindowShape> make_window_shape(QWidget&) {
  return std::make_unique<WindowsWindowShape>();
}
