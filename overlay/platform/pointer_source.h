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
};

// The platform's source: on X11 one that asks a sample ahead on a connection
// of its own; elsewhere, or where that cannot be had, Qt's.
std::unique_ptr<PointerSource> make_pointer_source();

// Asks Qt at every sample.
std::unique_ptr<PointerSource> make_qt_pointer_source();

}  // namespace orv
