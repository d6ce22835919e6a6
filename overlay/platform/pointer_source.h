#pragma once
// Where the pointer is on the desktop, in Qt's global device-independent
// coordinates (what QCursor::pos gives), for the companion's 16 ms samples.

#include <QPoint>
#include <memory>

namespace orv {

class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // The position now: always asks the window system.
  virtual QPoint pos() = 0;
  // The position for one of the samples that come every 16 ms, where the
  // window system can give it without waiting: a move is seen by the sample
  // after the one it follows at the latest.
  virtual QPoint sample() = 0;
  // Whether the positions given are where the pointer is now. False where the
  // compositor tells no program where it is (sway and other wlroots
  // compositors) and the pointer is over none of the windows the program can
  // see it on: the companion then patrols, as after a rest, rather than stand
  // at a stale place.
  virtual bool knows() const { return true; }
};

// The platform's source: in a Wayland session the compositor's (see
// make_wayland_pointer_source); on X11 one that asks a sample ahead on a
// connection of its own; elsewhere, or where that cannot be had, Qt's.
std::unique_ptr<PointerSource> make_pointer_source();

// Asks Qt at every sample.
std::unique_ptr<PointerSource> make_qt_pointer_source();

}  // namespace orv
