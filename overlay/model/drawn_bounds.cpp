#include "overlay/model/drawn_bounds.h"

#include <QVector>
#include <algorithm>
#include <cmath>
#include <vector>

#include "overlay/model/banded_region.h"
#include "overlay/model/orb_look.h"

namespace orv {

namespace {

// Half the widest pen (the pulse ring's) plus the antialiased fringe, rounded
// up: no pixel the painter touches lies further out.
constexpr double EDGE_SLACK = 3.0;
static_assert(EDGE_SLACK >= orb::PULSE_PEN / 2 + orb::FRINGE, "the slack holds the widest pen");

// The radius of an orb's disc for the given radius fields, state and phase.
double orb_reach(double radius, double radius_base, const StateLook& look, double phase) {
  const double r = orb::ring_radius(radius);
  double reach = std::max(std::fabs(orb::glow_radius(radius, radius_base)), r);
  if (look.pulse_ring) reach = std::max(reach, orb::pulse_radius(r, phase));
  return reach + EDGE_SLACK;
}

QRect box(QPointF c, double reach) {
  return QRectF(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach).toAlignedRect();
}

// Rows of this many device pixels make up a disc that covers what is drawn: few
// enough rectangles to build and send, close enough to the circle.
constexpr int DISC_ROW = 4;

// Whole-pixel rows that together cover the disc of radius `reach` around `c`.
void add_disc(QVector<QRect>& rows, QPointF c, double reach) {
  const int top = static_cast<int>(std::floor(c.y() - reach));
  const int bottom = static_cast<int>(std::ceil(c.y() + reach));
  for (int y0 = top; y0 < bottom; y0 += DISC_ROW) {
    const int y1 = std::min(y0 + DISC_ROW, bottom);
    // The row is widest where it comes nearest the centre.
    const double dy = std::max({0.0, y0 - c.y(), c.y() - y1});
    const double half = std::sqrt(std::max(0.0, reach * reach - dy * dy));
    const int x0 = static_cast<int>(std::floor(c.x() - half));
    const int x1 = static_cast<int>(std::ceil(c.x() + half));
    rows.push_back(QRect(x0, y0, x1 - x0, y1 - y0));
  }
}

// The rows of one disc (add_disc's, one under another), each widened by `room`
// on every side, into `out` as rectangles that do not overlap: each band between
// the widened rows' edges takes the widest of the rows that reach into it.
// Every row holds the disc's centre column, so those rows make one span. (The
// widened rows themselves overlap some seven deep, and joining them as they are
// takes several times the work.)
void add_grown_disc(QVector<QRect>& out, const QVector<QRect>& rows, int room) {
  static std::vector<int> edges;  // GUI thread only, as row_buffer
  edges.clear();                  // keeps the room
  for (const QRect& r : rows) {
    if (r.isEmpty()) continue;
    edges.push_back(r.top() - room);
    edges.push_back(r.top() + r.height() + room);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  int first = 0;  // no row before it reaches the band or any below
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    const int top = edges[k];
    const int bottom = edges[k + 1];  // exclusive
    // The rows' tops and bottoms go down together; a row that reaches into
    // the band from above reaches to its bottom, since its end is an edge.
    while (first < rows.size() &&
           (rows[first].isEmpty() || rows[first].top() + rows[first].height() + room <= top))
      ++first;
    int left = 0, right = 0;  // exclusive; left == right while no row reaches the band
    for (int i = first; i < rows.size() && rows[i].top() - room <= top; ++i) {
      const QRect& r = rows[i];
      if (r.isEmpty()) continue;
      if (left == right) {
        left = r.left();
        right = r.left() + r.width();
      } else {
        left = std::min(left, r.left());
        right = std::max(right, r.left() + r.width());
      }
    }
    if (left != right)
      out.push_back(QRect(left - room, top, right - left + 2 * room, bottom - top));
  }
}

// Rows of one pixel holding the pixels whose centres lie within `reach` of `c`.
void add_core(QVector<QRect>& rows, QPointF c, double reach) {
  const int top = static_cast<int>(std::ceil(c.y() - reach - 0.5));
  const int bottom = static_cast<int>(std::floor(c.y() + reach - 0.5));
  for (int row = top; row <= bottom; ++row) {
    const double dy = row + 0.5 - c.y();
    const double half = std::sqrt(std::max(0.0, reach * reach - dy * dy));
    const int x0 = static_cast<int>(std::ceil(c.x() - half - 0.5));
    const int x1 = static_cast<int>(std::floor(c.x() + half - 0.5));
    if (x1 >= x0) rows.push_back(QRect(x0, row, x1 - x0 + 1, 1));
  }
}

// The rows of one orb, kept from call to call so that building them allocates
// nothing once they have room (these run on every frame). GUI thread only.
QVector<QRect>& row_buffer() {
  static QVector<QRect> rows;
  rows.clear();  // keeps the room
  return rows;
}

// How many orbs lie apart: where the second lies exactly on the first (the orbs
// are merged) its disc and core are the first's, and are left out.
int orbs_apart(const DrawnBounds& b) {
  return b.orbs[1].x() == b.orbs[0].x() && b.orbs[1].y() == b.orbs[0].y() ? 1 : 2;
}

// The bubble's box in whole device pixels.
QRect bubble_pixels(const DrawnBounds& b, double dpr) {
  const QRectF r = b.bubble;
  return QRectF(r.topLeft() * dpr, r.size() * dpr).toAlignedRect();
}

}  // namespace

DrawnBounds companion_bounds(QPointF first, QPointF second, double radius, double radius_base,
                             GuardState state, double phase, const QRectF& bubble) {
  const StateLook& look = look_of(state);
  DrawnBounds b;
  b.orbs[0] = first;
  b.orbs[1] = second;
  b.reach = orb_reach(radius, radius_base, look, phase);
  const double top_of_beat = std::acos(0.0);  // sin = 1: the largest radius and pulse ring
  b.widest =
      std::max(b.reach, orb_reach(radius_base + look.amplitude, radius_base, look, top_of_beat));
  b.core = orb::core_reach(radius_base);
  if (!bubble.isEmpty())
    b.bubble = bubble.adjusted(-EDGE_SLACK, -EDGE_SLACK, EDGE_SLACK, EDGE_SLACK);
  b.empty = false;
  return b;
}

DrawnBounds mapped(DrawnBounds b, const QTransform& view) {
  for (QPointF& c : b.orbs) c = view.map(c);
  const double scale = view.m11();
  b.reach *= scale;
  b.widest *= scale;
  b.core *= scale;
  if (!b.bubble.isEmpty()) b.bubble = view.mapRect(b.bubble);
  return b;
}

RepaintBoxes repaint_boxes(const DrawnBounds& b) {
  RepaintBoxes boxes;
  if (b.empty) return boxes;
  boxes.add(box(b.orbs[0], b.reach));
  boxes.add(box(b.orbs[1], b.reach));
  if (!b.bubble.isEmpty()) boxes.add(b.bubble.toAlignedRect());
  return boxes;
}

void grown_covering_rows(const DrawnBounds& b, double reach, double dpr, int room,
                         QVector<QRect>& out) {
  static QVector<QRect> grown;  // GUI thread only, as row_buffer
  grown.clear();                // keeps the room
  if (!b.empty) {
    for (int i = 0; i < orbs_apart(b); ++i) {
      QVector<QRect>& rows = row_buffer();
      add_disc(rows, b.orbs[i] * dpr, reach * dpr);
      add_grown_disc(grown, rows, room);
    }
    if (!b.bubble.isEmpty())
      grown.push_back(bubble_pixels(b, dpr).adjusted(-room, -room, room, room));
  }
  banded_union(grown, out);
}

void covering_rows(const DrawnBounds& b, double reach, double dpr, QVector<QRect>& rows) {
  rows.clear();  // keeps the room
  if (b.empty) return;
  for (int i = 0; i < orbs_apart(b); ++i) add_disc(rows, b.orbs[i] * dpr, reach * dpr);
  if (!b.bubble.isEmpty()) rows.push_back(bubble_pixels(b, dpr));
}

void each_core_rows(const DrawnBounds& b, double dpr, const QRect& inside,
                    QVector<QRect> (&out)[2]) {
  for (QVector<QRect>& rows : out) rows.clear();  // keeps the room
  if (b.empty) return;
  for (int i = 0; i < orbs_apart(b); ++i) {
    QVector<QRect>& all = row_buffer();
    add_core(all, b.orbs[i] * dpr, b.core * dpr);
    for (const QRect& r : qAsConst(all))
      if (!(r & inside).isEmpty()) out[i].push_back(r & inside);
  }
  // One row per pixel row: the same pixels make the same rows (as orbs a
  // fraction of a pixel apart, or both off the window, may).
  if (out[0] == out[1]) out[1].clear();
}

bool cores_moved(const DrawnBounds& now, const DrawnBounds& sent, double dpr) {
  constexpr double SLACK = 1.0;  // device pixels
  if (now.empty != sent.empty || now.core != sent.core) return true;
  for (int i = 0; i < 2; ++i) {
    const QPointF d = (now.orbs[i] - sent.orbs[i]) * dpr;
    if (d.x() * d.x() + d.y() * d.y() > SLACK * SLACK) return true;
  }
  return false;
}

}  // namespace orv
