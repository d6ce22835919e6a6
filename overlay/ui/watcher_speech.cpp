#include <QPainter>
#include <QTextDocument>

#include "core/clock.h"
#include "overlay/model/orb_look.h"
#include "overlay/ui/bubble.h"
#include "overlay/ui/bubble_text.h"
#include "overlay/ui/watcher.h"

namespace orv {

void Watcher::say(const QString& html) {
  if (!visible_on) return;
  const int64_t t = orv::now_ms();
  if (t - last_say < TALK_MIN_GAP_MS) return;
  last_say = t;
  say_text = html;
  say_until = t + BUBBLE_SHOW_MS;
}

void Watcher::say_patrol(const QString& html) {
  if (!visible_on) return;
  say_text = html;
  say_until = orv::now_ms() + BUBBLE_SHOW_MS;
}

Watcher::PlacedBubble Watcher::placed_bubble(double bx, double by) const {
  const BubbleText& text = bubble_text(say_text, look_of(state).text_colour, BUBBLE_MAX_W);
  const QTextDocument& doc = text.document();
  const QRectF area = bubble_area(bx, by);
  const QRectF r = bubble_rect(doc.idealWidth(), doc.size().height(), bx - area.left(),
                               by - area.top(), area.size().toSize());
  return {text, r.translated(area.topLeft())};
}

void Watcher::draw_bubble(QPainter& p, double bx, double by) const {
  // Built once: a frame makes no pen or brush of its own.
  static const QBrush fill(QColor(255, 80, 80, 55));
  static const QPen outline(QColor(255, 120, 120, 80), 1);
  const auto [text, r] = placed_bubble(bx, by);
  p.setBrush(fill);
  p.setPen(outline);
  p.drawRoundedRect(r, 14, 14);
  // The transform alone needs restoring, and keeping it costs no saved state.
  const QTransform outside = p.transform();
  p.translate(r.left() + 9, r.top() + 7);
  text.draw(p);
  p.setTransform(outside);
}

}  // namespace orv
