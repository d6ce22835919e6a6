#include "overlay/model/desktop_map.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "overlay/model/patrol_route.h"

namespace orv {

namespace {

// Where `p` would be after moving into `r` by the shortest way (its right and
// bottom edges included).
QPointF clamped(QPointF p, const QRectF& r) {
  return QPointF(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
}

double distance_to(QPointF p, const QRectF& r) {
  const QPointF d = p - clamped(p, r);
  return std::hypot(d.x(), d.y());
}

}  // namespace

DesktopMap::DesktopMap(std::vector<ScreenScale> screens) : screens_(std::move(screens)) {}

DesktopMap DesktopMap::of(const std::vector<QScreen*>& screens) {
  std::vector<ScreenScale> out;
  for (QScreen* s : screens) out.push_back({s->geometry(), s->devicePixelRatio()});
  return DesktopMap(std::move(out));
}

std::vector<QScreen*> application_screens() {
  QScreen* primary = QGuiApplication::primaryScreen();
  std::vector<QScreen*> out{primary};
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) out.push_back(s);
  return out;
}

QRectF DesktopMap::area(int i) const {
  const ScreenScale& primary = screens_.front();
  const ScreenScale& s = screen(i);
  const QPointF origin = primary.geometry.topLeft();
  const QPointF top_left = origin + (QPointF(s.geometry.topLeft()) - origin) / primary.factor;
  return QRectF(top_left, QSizeF(s.geometry.size()) * unit(i));
}

double DesktopMap::unit(int i) const { return screen(i).factor / screens_.front().factor; }

QRect DesktopMap::bounds() const {
  QRectF all = area(0);
  for (int i = 1; i < count(); ++i) all |= area(i);
  return all.toAlignedRect();
}

bool DesktopMap::one_scale() const {
  return count() == 1 || std::all_of(screens_.begin(), screens_.end(),
                                     [](const ScreenScale& s) { return s.factor == 1; });
}

int DesktopMap::screen_of(QPointF p) const {
  int best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < count(); ++i) {
    const QRectF a = area(i);
    // Half-open, as pixels are: the right edge of one screen is the left of
    // its neighbour.
    if (p.x() >= a.left() && p.x() < a.right() && p.y() >= a.top() && p.y() < a.bottom()) return i;
    const double d = distance_to(p, a);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

bool DesktopMap::on_screen(QPointF p) const {
  const QRectF a = area(screen_of(p));
  return p.x() >= a.left() && p.x() < a.right() && p.y() >= a.top() && p.y() < a.bottom();
}

QPointF DesktopMap::onto_screens(QPointF p) const {
  if (on_screen(p)) return p;
  return clamped(p, area(screen_of(p)));
}

QPointF DesktopMap::from_qt(QPoint q) const {
  for (int i = 0; i < count(); ++i) {
    const QRect& g = screen(i).geometry;
    if (g.contains(q)) return area(i).topLeft() + QPointF(q - g.topLeft()) * unit(i);
  }
  // Qt maps a device pixel on no screen by the primary screen's factor, which
  // is what desktop coordinates do everywhere.
  return QPointF(q);
}

QPointF DesktopMap::follow_point(QPointF pointer, QPointF offset) const {
  return pointer + offset * unit(screen_of(pointer));
}

double DesktopMap::distance(QPointF from, QPointF to) const {
  const QPointF d = to - from;
  return std::hypot(d.x(), d.y()) / unit(screen_of(to));
}

std::vector<QPoint> DesktopMap::patrol_route(const QRect& v, int inset) const {
  std::vector<QPoint> route = orv::patrol_route(v, 0);
  // Inward from each corner, clockwise from the top left.
  static const QPointF inward[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (size_t i = 0; i < 4; ++i) {
    const int s = screen_of(route[i]);
    const QRectF a = area(s);
    // The screen's last whole pixels, as Qt's right and bottom are.
    const QRectF pixels(a.topLeft(), a.size() - QSizeF(1, 1));
    route[i] = (clamped(route[i], pixels) + inward[i] * inset * unit(s)).toPoint();
  }
  route[4] = onto_screens(route[4]).toPoint();
  return route;
}

QPointF DesktopMap::carried(QPointF p, const DesktopMap& to, const std::vector<int>& same) const {
  const int from = screen_of(p);
  const QRectF was = area(from);
  int onto = same[static_cast<size_t>(from)];
  if (onto < 0) onto = to.screen_of(to.from_qt(screen(from).geometry.center()));
  const QRectF now = to.area(onto);
  // The share across the screen, kept inside it (a point beyond the desktop's
  // edge stays at that edge), its last whole pixel included. A screen of no
  // size (Qt's stand-in while a compositor has no output) has its middle.
  const QPointF share = was.isEmpty() ? QPointF(0.5, 0.5)
                                      : QPointF((p.x() - was.left()) / was.width(),
                                                (p.y() - was.top()) / was.height());
  const QPointF at(now.left() + std::clamp(share.x(), 0.0, 1.0) * now.width(),
                   now.top() + std::clamp(share.y(), 0.0, 1.0) * now.height());
  const QSizeF last(std::max(now.width() - 1, 0.0), std::max(now.height() - 1, 0.0));
  return clamped(at, QRectF(now.topLeft(), last));
}

}  // namespace orv
