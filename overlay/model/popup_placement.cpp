#include "overlay/model/popup_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "overlay/model/motion.h"

namespace orv {

namespace {

// Room between the icon and the popup, as between the pointer and the popup
// opened at the orb.
constexpr int GAP = 8;
// How far the orb's core (its ring disc, the pen and a pixel of fringe) reaches
// from its centre.
constexpr double CORE_REACH = 17;

enum class Side { above, below, left, right };

QPoint placed(Side side, const QRect& anchor, const QSize& popup, const QRect& screen) {
  const QPoint c = anchor.center();
  int x = c.x() - popup.width() / 2;
  int y = c.y() - popup.height() / 2;
  switch (side) {
    case Side::above: y = anchor.top() - GAP - popup.height(); break;
    case Side::below: y = anchor.bottom() + 1 + GAP; break;
    case Side::left: x = anchor.left() - GAP - popup.width(); break;
    case Side::right: x = anchor.right() + 1 + GAP; break;
  }
  // Inside the screen; a popup wider or taller than the screen keeps its
  // top-left corner on it.
  x = std::max(screen.left(), std::min(x, screen.left() + screen.width() - popup.width()));
  y = std::max(screen.top(), std::min(y, screen.top() + screen.height() - popup.height()));
  return {x, y};
}

// Whether the orb, following a pointer on the popup's button, keeps its core
// off `anchor`.
bool orb_clear_of(const QRect& anchor, QPoint corner, const QSize& popup) {
  const double ox = corner.x() + popup.width() / 2.0 + CURSOR_OFFSET_X;
  const double oy = corner.y() + popup.height() / 2.0 + CURSOR_OFFSET_Y;
  const double dx = std::max({anchor.left() - ox, 0.0, ox - (anchor.right() + 1)});
  const double dy = std::max({anchor.top() - oy, 0.0, oy - (anchor.bottom() + 1)});
  return std::hypot(dx, dy) > CORE_REACH;
}

}  // namespace

QPoint popup_beside(const QRect& anchor, const QSize& popup, const QRect& screen) {
  const QPoint c = anchor.center();
  const int to_left = c.x() - screen.left();
  const int to_right = screen.right() - c.x();
  const int to_top = c.y() - screen.top();
  const int to_bottom = screen.bottom() - c.y();
  // A panel along the top or bottom is the common case, and an icon in the
  // corner of one lies about as near the side edge as its own: an icon within
  // its own size of the top or bottom belongs to that edge.
  const int to_end = std::min(to_top, to_bottom);
  const bool at_end =
      to_end <= std::max(anchor.width(), anchor.height()) || to_end <= std::min(to_left, to_right);
  const Side vertical = to_bottom <= to_top ? Side::above : Side::below;
  const Side across = to_right <= to_left ? Side::left : Side::right;
  const Side first = at_end ? vertical : across;
  const Side second = at_end ? across : vertical;

  // Note: switched off from this popup, the companion stays about where the
  // pointer clicked its button, and its core keeps taking presses there (the
  // way back on a desktop without a tray). Above an icon in the bottom-right
  // corner, pushed left to stay on the screen, that core would lie on the icon
  // and take the clicks meant for it: the other side serves then.
  const QPoint at = placed(first, anchor, popup, screen);
  if (orb_clear_of(anchor, at, popup)) return at;
  const QPoint other = placed(second, anchor, popup, screen);
  return orb_clear_of(anchor, other, popup) ? other : at;
}

QRect screen_around(const QRect& anchor) {
  QScreen* s = QGuiApplication::screenAt(anchor.center());
  if (!s) s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : anchor;
}

}  // namespace orv
