#include "overlay/bubble.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <string>
#include <vector>

#include "overlay/line_tables.h"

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

// The kept document holds on to its shaped glyphs between frames: drawn again
// and again at moving sub-pixel offsets, it must give the pixels a document
// laid out afresh for that one draw gives.
TEST(BubbleDocument, KeptDocumentDrawsAsAFreshOne) {
  std::vector<QString> lines;
  for (const char* l : SAY_LINES) lines.push_back(QString::fromUtf8(l));
  lines.push_back(QString::fromUtf8(greeting_for("morning")));
  lines.push_back(QString::fromUtf8(
      u8"<b>경보</b> · 203.0.113.9 · a line long enough to wrap inside the bubble's width"));
  auto draw = [](const QTextDocument& doc, const char* colour, QPointF at) {
    QImage img(400, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(at);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, QColor(colour));
    doc.documentLayout()->draw(&p, ctx);
    return img;
  };
  for (const char* colour : {"#38BDF8", "#FF8C00"}) {
    for (const QString& html : lines) {
      for (int frame = 0; frame < 4; ++frame) {
        const QPointF at(9.5 + frame * 0.37, 7.25 + frame * 0.61);
        const QImage kept = draw(bubble_document(html, colour, 360), colour, at);
        const QImage fresh = draw(*make_bubble_document(html, colour, 360), colour, at);
        EXPECT_TRUE(kept == fresh) << html.toStdString() << " in " << colour << ", frame " << frame;
      }
    }
  }
}

}  // namespace
