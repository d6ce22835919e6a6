#pragma once
// Where the companion's pixels can fall in one frame, in window coordinates: a
// disc around each orb that holds its glow, ring, dot and pulse ring, and the
// bubble's rectangle, each widened by the antialiased fringe and half the widest
// pen. Nothing is ever drawn outside them.

#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <string>

struct DrawnBounds {
  QPointF orbs[2];
  double reach = 0;  // radius of each orb's disc
  QRectF bubble;     // empty while no bubble is up
  bool empty = true;
};

// The bounds of the orbs centred at `first` and `second` with the given radius
// fields, guard state and pulse phase, and of the bubble rectangle (may be empty).
DrawnBounds companion_bounds(QPointF first, QPointF second, double radius, double radius_base,
                             const std::string& state, double phase, const QRectF& bubble);

// The bounds as a few whole-pixel rectangles: a square per orb and the bubble's
// box. Cheap to repaint and to flush.
QRegion bounds_boxes(const DrawnBounds& b);

// The bounds as discs and the bubble's box, in whole pixels: what the window
// system is told the window covers.
QRegion bounds_discs(const DrawnBounds& b);
