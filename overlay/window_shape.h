#pragma once
// Tells the window system which part of the companion's desktop-sized window is
// really there: pointer input is taken only where the companion is drawn, so
// every other click reaches the window beneath, while a press on the companion
// (the right-press that opens the ON/OFF popup) reaches the program.

#include <QRegion>
#include <memory>

class QWidget;

class WindowShape {
 public:
  virtual ~WindowShape() = default;
  // `drawn`: what the companion covers now, in the widget's logical coordinates.
  // Called every frame; sends nothing when nothing changed.
  virtual void follow(const QRegion& drawn) = 0;
};

// The shape keeper for `window` on the platform in use, or nullptr where the
// window system already lets clicks through the transparent pixels (Windows'
// layered windows) or offers no way to shape a window.
std::unique_ptr<WindowShape> make_window_shape(QWidget& window);
