#pragma once
// The screens of the desktop in one plane without gaps or overlaps: the
// companion's coordinates. Qt's own global coordinates are not such a plane
// where the screens' scale factors differ: Qt keeps each screen's top-left
// where it is in device pixels and shrinks the screen about it, so a screen at
// twice the factor of its left neighbour leaves a gap to the right of it and
// ends halfway down; a point between screens there lies on none, and easing
// across the boundary jumps. Desktop coordinates are device pixels scaled by the
// primary screen's factor about its top-left: on the primary screen they are
// Qt's logical coordinates, and where every screen is at factor 1 (or there is
// one screen) they are Qt's everywhere. Lengths meant in device-independent
// pixels (the follow offset, the patrol's inset, the split's speed) are taken
// in those of the screen where they apply: `unit` desktop units each.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <vector>

class QScreen;

namespace orv {

// A screen as Qt 5 describes it: its geometry in device-independent pixels,
// whose top-left corner is also its corner in the system's own (device)
// pixels, and its scale factor (device pixels per device-independent pixel).
struct ScreenScale {
  QRect geometry;
  double factor = 1.0;
  bool operator==(const ScreenScale& o) const {
    return geometry == o.geometry && factor == o.factor;
  }
};

class DesktopMap {
 public:
  // `screens` with the primary one first; at least one.
  explicit DesktopMap(std::vector<ScreenScale> screens);
  // The map of `screens` (the primary one first).
  static DesktopMap of(const std::vector<QScreen*>& screens);

  int count() const { return static_cast<int>(screens_.size()); }
  const ScreenScale& screen(int i) const { return screens_[static_cast<size_t>(i)]; }
  const std::vector<ScreenScale>& screens() const { return screens_; }
  // Screen `i` in desktop coordinates.
  QRectF area(int i) const;
  // One device-independent pixel of screen `i`, in desktop units.
  double unit(int i) const;
  // The rectangle around every screen, in whole desktop pixels.
  QRect bounds() const;
  // Whether one window drawn at one factor covers every screen where the
  // companion's coordinates say: one screen, or every screen at factor 1.
  bool one_scale() const;

  // The screen that holds `p`, else the nearest one.
  int screen_of(QPointF p) const;
  // Whether a screen holds `p`.
  bool on_screen(QPointF p) const;
  // `p`, or the nearest point of a screen where none holds it.
  QPointF onto_screens(QPointF p) const;

  // A point in Qt's global logical coordinates (QCursor::pos) in desktop ones.
  QPointF from_qt(QPoint q) const;
  // `pointer` moved by `offset` device-independent pixels of the screen it is
  // on. Where that leaves the screen it goes on to the neighbour there, as over
  // any boundary between screens; where no screen is there it lies off the
  // desktop, as it does beyond the desktop's outer edges.
  QPointF follow_point(QPointF pointer, QPointF offset) const;
  // The distance from `from` to `to` in device-independent pixels of the
  // screen that holds `to`.
  double distance(QPointF from, QPointF to) const;

  // The five-point patrol route over `v` (see patrol_route.h), kept on the
  // screens: each corner waypoint is the nearest screen's corner moved `inset`
  // of that screen's device-independent pixels inward, and the centre is moved
  // onto a screen when it lies between them.
  std::vector<QPoint> patrol_route(const QRect& v, int inset) const;

  // Where `p` (a point of this map) lands on `to`, the map of the screens once
  // they changed, so that what was on a screen is on that screen again, or on
  // one still there: at the same share across the same screen, `same[i]`
  // being this map's screen i in `to` (-1 where it is gone); across the screen
  // of `to` nearest where a gone one was. Always on a screen of `to`.
  QPointF carried(QPointF p, const DesktopMap& to, const std::vector<int>& same) const;

 private:
  std::vector<ScreenScale> screens_;
};

// The application's screens, the primary one first.
std::vector<QScreen*> application_screens();

}  // namespace orv
