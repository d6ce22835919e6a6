#pragma once
// The speech bubble's text, laid out once and drawn straight from its glyphs.

#include <QGlyphRun>
#include <QPen>
#include <QPointF>
#include <QString>
#include <QTextDocument>
#include <memory>
#include <vector>

class QPainter;

namespace orv {

// A bubble document (make_bubble_document) with the glyphs of each of its
// lines and the pen of each run kept beside it. Drawing it puts the same
// glyphs at the same places in the same colours as the document's own layout
// does, without walking the document's frames, blocks, formats and selections
// on every draw and without making a pen each time.
class BubbleText {
 public:
  BubbleText(const QString& html, const char* colour, int text_width);

  const QTextDocument& document() const { return *doc_; }

  // Draws the text with the document's top-left corner at the painter's
  // origin, as QTextDocumentLayout::draw does with a context whose text colour
  // is the bubble's.
  void draw(QPainter& p) const;

 private:
  struct Run {
    QGlyphRun glyphs;  // positions relative to `at`
    QPointF at;        // the place of the glyphs' block in the document
    QPen pen;
  };
  std::unique_ptr<QTextDocument> doc_;
  std::vector<Run> runs_;
};

// The bubble text for `html` in `colour`, kept: the last one asked for is built
// once and handed out again while text, colour and width stay the same. The
// frame loop asks for the same bubble on every frame while it is up, and
// laying it out again each time was most of a frame's cost. GUI thread only.
const BubbleText& bubble_text(const QString& html, const char* colour, int text_width);

}  // namespace orv
