#include "overlay/ui/bubble.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <string>
#include <vector>

#include "overlay/model/line_tables.h"
#include "overlay/model/orb_look.h"
#include "overlay/ui/bubble_text.h"

namespace orv {

namespace {

TEST(BubbleRect, PlacementAndWindowMargins) {
  // A document of 100 x 30 gives a bubble of 118 x 46.
  static const struct {
    const char* name;
    double x, y;
    QSize window;
    QRectF want;
  } cases[] = {
      {"free", 300, 300, {800, 600}, {288, 184, 118, 46}},
      {"fraction kept", 300.25, 300.5, {800, 600}, {288.25, 184.5, 118, 46}},
      {"right edge", 790, 300, {800, 600}, {674, 184, 118, 46}},
      {"left edge", 10, 300, {800, 600}, {8, 184, 118, 46}},
      {"top just free", 125, 125, {800, 600}, {113, 9, 118, 46}},
      {"top held", 125, 124, {800, 600}, {113, 8, 118, 46}},
      {"over the orb", 125, 40, {800, 600}, {113, 8, 118, 46}},
      {"below the window", 300, 900, {800, 600}, {288, 546, 118, 46}},
      {"tiny window", 50, 40, {100, 50}, {8, 8, 118, 46}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bubble_rect(100, 30, c.x, c.y, c.window), c.want) << c.name;
  }
  // Only the size is cut to whole pixels.
  EXPECT_EQ(bubble_rect(100.9, 30.9, 300, 300, {800, 600}), QRectF(288, 184, 118, 46));
}

// Every line the companion can say, as the bubble lays it out, must find a glyph
// for every character; glyph 0 is the font's empty "missing" box.
TEST(BubbleGlyphs, EveryLineHasAGlyphForEveryCharacter) {
  std::vector<QString> lines;
  for (const char* slot : {"morning", "day", "evening", "night"}) {
    lines.push_back(QString::fromUtf8(greeting_for(slot)));
    for (const char* l : patrol_lines_for(slot)) {
      lines.push_back(QString::fromUtf8(l));
      lines.push_back(QString::fromUtf8(u8"<b>경보</b> · ") + QString::fromUtf8(l));
    }
  }
  for (const char* l : SAY_LINES) lines.push_back(QString::fromUtf8(l));
  lines.push_back(QString::fromUtf8(u8"<b>순찰 모드</b> ON"));
  for (const QString& html : lines) {
    auto doc = make_bubble_document(html, "#38BDF8", 360);
    doc->size();  // lays the document out
    int glyphs = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      QTextLayout* layout = b.layout();
      for (int i = 0; i < layout->lineCount(); ++i) {
        for (const QGlyphRun& run : layout->lineAt(i).glyphRuns()) {
          for (quint32 g : run.glyphIndexes()) {
            EXPECT_NE(g, 0u) << html.toStdString() << " in "
                             << run.rawFont().familyName().toStdString();
            ++glyphs;
          }
        }
      }
    }
    EXPECT_GT(glyphs, 4) << html.toStdString();
  }
}

// The bubble's text drawn from its kept glyphs must give exactly the pixels
// the document's own layout gave (the painter's pen and brush set, the
// palette's text colour the bubble's, as the bubble drew it before): every
// line the companion says, in the colour and with the prefix of each state, at
// fractions of a pixel, drawn again at moving places as a kept text is from
// frame to frame, on screens of other factors and at other offsets.
TEST(BubbleText, DrawsAsTheDocumentLayoutDoes) {
  std::vector<QString> said;
  for (const char* l : SAY_LINES) said.push_back(QString::fromUtf8(l));
  for (const char* slot : {"morning", "day", "evening", "night"})
    said.push_back(QString::fromUtf8(greeting_for(slot)));
  said.push_back(QString::fromUtf8(u8"<b>순찰 모드</b> ON"));
  // A finding: a line break inside the block, a style Qt does not know.
  said.push_back(QString::fromUtf8(
      u8"<b>경보</b> 짧은 시간에 연결 급증<br><span style='opacity:.9'>IP: 203.0.113.9</span>"));
  // Two blocks, and a line that wraps inside the bubble's width.
  said.push_back(QString::fromUtf8(u8"<p><b>주의</b> 첫 문단</p><p>둘째 문단 ☀️</p>"));
  said.push_back(QString::fromUtf8(
      u8"<b>경보</b> · 203.0.113.9 · a line long enough to wrap inside the bubble's width"));
  // The painter's transform before the bubble's own move: the painted box's
  // offset in the window and the view of a screen; `base` is a bubble place
  // in the window that the view shows near the image's corner.
  static const struct {
    const char* name;
    QTransform view;
    QPointF base;
  } views[] = {
      {"plain", QTransform(), {0, 0}},
      {"in a painted box", QTransform::fromTranslate(-1213, -587), {1213, 587}},
      {"factor 2 at an offset", QTransform(2, 0, 0, 2, -2003, -601), {1000, 300}},
      {"factor 1.5 at an offset", QTransform(1.5, 0, 0, 1.5, -601.25, 0.5), {400, 0}},
      {"factor 1.25", QTransform(1.25, 0, 0, 1.25, 0, 0), {0, 0}},
  };
  // The bubble's text origin from `base`: the fraction kept from the
  // companion's place plus the margin.
  static const QPointF places[] = {{9.5, 7.25}, {17.37, 12.61}, {10.0078125, 8.9999999999}};
  auto draw = [](const QTransform& view, QPointF at, const std::function<void(QPainter&)>& text) {
    QImage img(900, 260, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setTransform(view);
    p.setBrush(QColor(255, 80, 80, 55));
    p.setPen(QPen(QColor(255, 120, 120, 80), 1));
    p.translate(at);
    text(p);
    return img;
  };
  const QImage blank = draw(QTransform(), QPointF(), [](QPainter&) {});
  {
    const auto doc = make_bubble_document(said[0], "#38BDF8", 360);
    QAbstractTextDocumentLayout::PaintContext ctx;
    const QImage shown =
        draw(QTransform(), places[0], [&](QPainter& p) { doc->documentLayout()->draw(&p, ctx); });
    if (shown == blank) GTEST_SKIP() << "no font here draws any text (a Wine prefix has none)";
  }
  for (GuardState state : {GuardState::guard, GuardState::warn, GuardState::alert}) {
    const StateLook& look = look_of(state);
    std::vector<QString> lines = said;
    for (const char* slot : {"morning", "day", "evening", "night"})
      for (const char* l : patrol_lines_for(slot))
        lines.push_back(QString::fromUtf8(look.patrol_prefix) + QString::fromUtf8(l));
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, QColor(look.text_colour));
    for (const QString& html : lines) {
      const BubbleText kept(html, look.text_colour, 360);
      for (const auto& v : views) {
        for (const QPointF& place : places) {
          const QPointF at = v.base + place;
          const auto doc = make_bubble_document(html, look.text_colour, 360);
          const QImage want =
              draw(v.view, at, [&](QPainter& p) { doc->documentLayout()->draw(&p, ctx); });
          const QImage got = draw(v.view, at, [&](QPainter& p) { kept.draw(p); });
          ASSERT_FALSE(want == blank) << html.toStdString() << ": the text lies off the image";
          EXPECT_TRUE(got == want) << html.toStdString() << " in " << state_text(state) << ", "
                                   << v.name << ", at " << at.x() << ", " << at.y();
        }
      }
    }
  }
}

}  // namespace

}  // namespace orv
