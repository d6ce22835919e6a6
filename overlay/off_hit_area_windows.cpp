#include "overlay/off_hit_area.h"

#include <QColor>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace {

// The faintest colour a layered window still counts as there: alpha 0 would let
// the press through, and alpha 1 of black darkens what lies beneath by 1/255.
const QColor HIT_TESTABLE(0, 0, 0, 1);

}  // namespace

void fill_off_hit_area(QWidget& window, const QRegion& area) {
  QPainter p(&window);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : area) p.fillRect(r, HIT_TESTABLE);
}
