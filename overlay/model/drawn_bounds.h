#pragma once
// Where the companion's pixels can fall in one frame, in window coordinates: a
// disc around each orb that holds its glow, ring, dot and pulse ring, and the
// bubble's rectangle, each widened by the antialiased fringe and half the widest
// pen. Nothing is ever drawn outside them. Also where the companion takes a
// press: each orb's core, nothing else.

#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include "overlay/model/guard_state.h"
#include "overlay/model/repaint_boxes.h"

namespace orv {

struct DrawnBounds {
  QPointF orbs[2];
  double reach = 0;   // radius of each orb's disc now
  double widest = 0;  // radius of each orb's disc at the top of any beat in this state
  double core = 0;    // radius of each orb's hit target
  QRectF bubble;      // empty while no bubble is up
  bool empty = true;
};

// The bounds of the orbs centred at `first` and `second` with the given radius
// fields, guard state and pulse phase, and of the bubble rectangle (may be empty).
DrawnBounds companion_bounds(QPointF first, QPointF second, double radius, double radius_base,
                             GuardState state, double phase, const QRectF& bubble);

// The same bounds seen through `view`, a move and a scale alike along both
// axes: the companion as a window that is placed elsewhere, or drawn at
// another factor, holds it.
DrawnBounds mapped(DrawnBounds b, const QTransform& view);

// The bounds as a few whole-pixel rectangles (a square per orb and the bubble's
// box) in a list that a frame keeps without the heap. Cheap to repaint and to
// flush.
RepaintBoxes repaint_boxes(const DrawnBounds& b);

// Rectangles that together hold every whole pixel that the orbs' discs of
// radius `reach` or the bubble's box touch, on a window of `dpr` device pixels
// per unit, in device pixels, into `rows` (kept by the caller, so that once it
// has room a frame allocates nothing): each disc's rows (one disc where the
// orbs are merged), then the bubble's box. They may overlap; some may be empty.
void covering_rows(const DrawnBounds& b, double reach, double dpr, QVector<QRect>& rows);

// Those pixels widened by `room` pixels on every side, as a banded region
// (banded_region.h) into `out`, kept by the caller: no region is built.
void grown_covering_rows(const DrawnBounds& b, double reach, double dpr, int room,
                         QVector<QRect>& out);

// The device pixels whose centres lie within an orb's core, on a window of
// `dpr` device pixels per unit (exactly what takes a press), within `inside`
// (the window's device pixels), for a window per core: rows of one pixel into
// `out` (kept by the caller, so that once it has room a frame allocates
// nothing), one list per orb, the second empty where the orbs are merged (one
// core takes every press then).
void each_core_rows(const DrawnBounds& b, double dpr, const QRect& inside,
                    QVector<QRect> (&out)[2]);

// Whether a core of `now` lies more than a device pixel (on a window of `dpr`
// device pixels per unit) from where it was in `sent`, or the cores changed
// size or came or went: only then need the region that takes their presses
// follow. Note: not exact to the pixel: an orb settling on a still pointer,
// or trailing one that trembles by a pixel, then sends nothing, while the
// region stays within a pixel of the core.
bool cores_moved(const DrawnBounds& now, const DrawnBounds& sent, double dpr);

}  // namespace orv
