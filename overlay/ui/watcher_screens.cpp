// The watcher's windows over the screens, and following the screens as they
// come, go and change size or scale factor while the program runs.

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "overlay/platform/frame_push.h"
#include "overlay/platform/overlay_window.h"
#include "overlay/platform/window_shape.h"
#include "overlay/ui/screen_layer.h"
#include "overlay/ui/watcher.h"

namespace orv {

namespace {

// ms from Qt's first word of a change to following it: one screen added,
// removed or rescaled comes as several signals (its geometry, the primary
// screen, the others moved over), taken in together.
constexpr int SETTLE_MS = 50;

}  // namespace

bool Watcher::one_window() const { return desk.one_scale() && !overlay_window_per_screen(); }

void Watcher::add_surfaces() {
  auto add_surface = [this](QWidget& window, QPointF offset, double zoom) {
    const size_t i = surfaces_.size();
    surfaces_.push_back({&window, offset, zoom, make_frame_push(window, paint_of(i)),
                         make_window_shape(window), RepaintBoxes()});
    fit_visual(i);
  };
  const bool one = one_window();
  add_surface(*this, one ? QPointF() : desk.area(0).topLeft() - v.topLeft(), 1);
  for (int i = 1; !one && i < desk.count(); ++i) {
    add_surface(*new ScreenLayer(*this, screens_[static_cast<size_t>(i)]),
                desk.area(i).topLeft() - v.topLeft(), 1 / desk.unit(i));
  }
  std::vector<QWidget*> windows;
  for (const Surface& s : surfaces_) windows.push_back(s.window);
  on_top_ = keep_on_top(windows);
}

void Watcher::watch_screens() {
  screens_changed_ = new QTimer(this);
  screens_changed_->setSingleShot(true);
  screens_changed_->setInterval(SETTLE_MS);
  connect(screens_changed_, &QTimer::timeout, this, &Watcher::follow_screens);
  auto* app = static_cast<QGuiApplication*>(QCoreApplication::instance());
  connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
    watch_screen(s);
    screens_changed_->start();
  });
  connect(app, &QGuiApplication::screenRemoved, screens_changed_, qOverload<>(&QTimer::start));
  connect(app, &QGuiApplication::primaryScreenChanged, screens_changed_,
          qOverload<>(&QTimer::start));
  for (QScreen* s : QGuiApplication::screens()) watch_screen(s);
}

void Watcher::watch_screen(QScreen* screen) {
  // A new size or position, and on Wayland a new scale factor (the output's
  // size in logical pixels changes with it); the factor Qt reads from the DPI
  // elsewhere.
  connect(screen, &QScreen::geometryChanged, screens_changed_, qOverload<>(&QTimer::start));
  connect(screen, &QScreen::logicalDotsPerInchChanged, screens_changed_,
          qOverload<>(&QTimer::start));
  connect(screen, &QScreen::physicalDotsPerInchChanged, screens_changed_,
          qOverload<>(&QTimer::start));
}

void Watcher::follow_screens() {
  const std::vector<QScreen*> now = application_screens();
  DesktopMap next = DesktopMap::of(now);
  // Each screen of the map as it was, in the new one (-1: gone).
  std::vector<int> same;
  bool moved = now.size() != screens_.size();
  for (size_t i = 0; i < screens_.size(); ++i) {
    const auto at = std::find(now.begin(), now.end(), screens_[i].data());
    same.push_back(screens_[i] && at != now.end() ? static_cast<int>(at - now.begin()) : -1);
    moved = moved || same.back() != static_cast<int>(i);
  }
  if (!moved && next.screens() == desk.screens()) return;

  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  const QPointF at = desk.carried(QPointF(x, y), next, same);
  const QPointF seen = desk.carried(QPointF(mx, my), next, same);

  // Every window goes but the watcher's own, which is placed again: they are
  // drawn at the factor of the screen each was made on, and a layer surface
  // covers the output it was made for, which may be gone (its frames' buffers
  // go with its pusher).
  const bool shown = isVisible();
  on_top_.reset();
  for (Surface& s : surfaces_) {
    s.shape.reset();
    s.push.reset();
    if (s.window != this) delete s.window;
  }
  surfaces_.clear();

  desk = std::move(next);
  screens_.assign(now.begin(), now.end());
  v = desk.bounds();
  x = at.x();
  y = at.y();
  mx = qRound(seen.x());
  my = qRound(seen.y());
  // Where the pointer was is a place on the screens as they were: the next
  // sample takes it up from where it is now, as after a time unseen, not as
  // a move (which would split the orbs).
  pointer_unknown = true;
  patrol = _patrol_points();
  place_overlay_window(*this, now.front(), one_window() ? v : now.front()->geometry());
  add_surfaces();
  // Shaped before they are shown, as at the start.
  request_repaint();
  if (shown) {
    show();
    raise();
  }
}

}  // namespace orv
