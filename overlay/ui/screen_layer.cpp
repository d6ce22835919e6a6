#include "overlay/ui/screen_layer.h"

#include <QEvent>
#include <QScreen>

#include "overlay/platform/overlay_window.h"
#include "overlay/ui/watcher.h"

namespace orv {

ScreenLayer::ScreenLayer(Watcher& watcher, QScreen* screen) : QWidget(&watcher), watcher_(watcher) {
  make_overlay_window(*this, screen, screen->geometry());
  // Made as the watcher's child, it took over the watcher's updates being off
  // (its frames may be pushed without Qt's repaint); as a window of its own it
  // is repainted by Qt unless its own frames are pushed too.
  setUpdatesEnabled(true);
}

bool ScreenLayer::event(QEvent* e) {
  // Whatever changed since the frame asked for its repaint is taken in, as the
  // watcher's own window does.
  if (e->type() == QEvent::UpdateRequest) watcher_.request_repaint();
  return QWidget::event(e);
}

void ScreenLayer::paintEvent(QPaintEvent* e) { watcher_.paint_window(*this, e); }

}  // namespace orv
