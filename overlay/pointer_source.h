#pragma once
// Where the pointer is on the desktop, in Qt's global device-independent
// coordinates (what QCursor::pos gives), for the companion's 16 ms samples.

#include <QPoint>
#include <memory>

class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // The position now: always asks the window system.
  virtual QPoint pos() = 0;
  // The position for one sample: asks the window system only when the pointer
  // may have moved since the last answer, and otherwise repeats that answer. A
  // move is seen by the sample after it at the latest.
  virtual QPoint sample() = 0;
};

// The platform's source: on X11 one that asks only after the server reported
// motion; elsewhere, or where that cannot be had, Qt's.
std::unique_ptr<PointerSource> make_pointer_source();

// Asks Qt at every sample.
std::unique_ptr<PointerSource> make_qt_pointer_source();
