#include "overlay/ui/bubble_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <string>

#include "overlay/ui/bubble.h"

namespace orv {

BubbleText::BubbleText(const QString& html, const char* colour, int text_width)
    : doc_(make_bubble_document(html, colour, text_width)) {
  // Laid out now: the lines are there only once the document is.
  doc_->documentLayout()->documentSize();
  // The document's layout draws a run in the pen of its format's foreground
  // or, where the format has none, in the context's text colour. Note: Qt
  // applies the "body" rule only to a document with a <body> element, so a
  // bare fragment's plain text has none.
  const QPen text_pen{QColor(colour)};
  for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
    const QTextLayout* lines = b.layout();
    const QVector<QTextLayout::FormatRange> formats = b.textFormats();
    // Line by line, each line's runs in the order the layout draws them:
    // where two glyphs' edges overlap, the later one is blended over the
    // earlier.
    for (int i = 0; i < lines->lineCount(); ++i) {
      for (const QTextLayout::FormatRange& f : formats) {
        const QBrush fg = f.format.foreground();
        const QPen pen = fg.style() == Qt::NoBrush ? text_pen : QPen(fg, 0);
        for (const QGlyphRun& g : lines->lineAt(i).glyphRuns(f.start, f.length))
          runs_.push_back({g, lines->position(), pen});
      }
    }
  }
}

void BubbleText::draw(QPainter& p) const {
  for (const Run& r : runs_) {
    p.setPen(r.pen);
    p.drawGlyphRun(r.at, r.glyphs);
  }
}

const BubbleText& bubble_text(const QString& html, const char* colour, int text_width) {
  static std::unique_ptr<BubbleText> text;
  static QString last_html;
  static std::string last_colour;
  static int last_width = -1;
  if (!text || html != last_html || colour != last_colour || text_width != last_width) {
    text = std::make_unique<BubbleText>(html, colour, text_width);
    last_html = html;
    last_colour = colour;
    last_width = text_width;
  }
  return *text;
}

}  // namespace orv
