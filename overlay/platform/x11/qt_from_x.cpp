#include "overlay/platform/x11/qt_from_x.h"

#include <QGuiApplication>
#include <QScreen>

namespace orv {

QPoint qt_from_x(QPoint native) {
  QScreen* on = QGuiApplication::primaryScreen();
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    if (QRect(g.topLeft(), g.size() * s->devicePixelRatio()).contains(native)) {
      on = s;
      break;
    }
  }
  if (!on) return native;
  const QPoint origin = on->geometry().topLeft();
  return (native - origin) / on->devicePixelRatio() + origin;
}

}  // namespace orv
