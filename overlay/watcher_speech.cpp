#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include "core/clock.h"
#include "overlay/bubble.h"
#include "overlay/orb_look.h"
#include "overlay/watcher.h"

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
  const QTextDocument& doc = bubble_document(say_text, look_of(state).text_colour, BUBBLE_MAX_W);
  const QRectF area = bubble_area(bx, by);
  const QRectF r = bubble_rect(doc.idealWidth(), doc.size().height(), bx - area.left(),
                               by - area.top(), area.size().toSize());
  return {doc, r.translated(area.topLeft())};
}

void Watcher::draw_bubble(QPainter& p, double bx, double by) const {
  const auto [doc, r] = placed_bubble(bx, by);
  p.setBrush(QColor(255, 80, 80, 55));
  p.setPen(QPen(QColor(255, 120, 120, 80), 1));
  p.drawRoundedRect(r, 14, 14);
  p.save();
  p.translate(r.left() + 9, r.top() + 7);
  // Note: the palette's text colour is set as well because Qt applies the "body"
  // rule only to a document with a <body> element; a bare fragment would
  // otherwise draw its unstyled text in the palette's black.
  QAbstractTextDocumentLayout::PaintContext ctx;
  ctx.palette.setColor(QPalette::Text, QColor(look_of(state).text_colour));
  doc.documentLayout()->draw(&p, ctx);
  p.restore();
}
