#pragma once
// Tells the window system which part of an overlay window is really there: a
// press is taken only on the orbs' cores, so every other click (on the glow, the
// pulse ring, the bubble or the empty desktop) reaches the window beneath, while
// a press on a core (the right press that opens the ON/OFF popup) reaches the
// program. Where the window system cannot blend a translucent window, it is also
// told which part to show.

#include <memory>

#include "overlay/model/drawn_bounds.h"

class QWidget;

namespace orv {

class WindowShape {
 public:
  virtual ~WindowShape() = default;

  // `companion`: what is drawn now and where the cores are, in the window's
  // logical coordinates. While switched off (`on` false) nothing is drawn and
  // `companion` holds the cores alone: they stay the way back to the popup.
  // `blended`: whether the window system blends translucent windows over what
  // lies beneath now (on X11, whether a compositing manager runs).
  // Called on every frame, on switching and when blending starts or stops;
  // sends nothing when nothing changed.
  virtual void follow(const DrawnBounds& companion, bool on, bool blended) = 0;

  // Called after each frame's pixels have gone to the window (or been asked
  // of Qt), for a window system that must be told the shape again after them.
  virtual void drawn() {}
};

// The shape keeper for `window` on the platform in use.
std::unique_ptr<WindowShape> make_window_shape(QWidget& window);

// A keeper that sets nothing: where the platform offers no way to shape a
// window (another Qt platform than X11 in an X11 build, such as offscreen).
std::unique_ptr<WindowShape> make_no_window_shape();

}  // namespace orv
