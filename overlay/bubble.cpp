#include "overlay/bubble.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

std::unique_ptr<QTextDocument> make_bubble_document(const QString& html, const char* colour,
                                                    int text_width) {
  auto doc = std::make_unique<QTextDocument>();
  const QString c = QString::fromLatin1(colour);
  // The style sheet must be in place before the content, or it does not apply.
  doc->setDefaultStyleSheet("body{color:" + c + "; background:transparent;} b{color:" + c + ";}");
  doc->setHtml(html);
  doc->setDefaultFont(QFont("Segoe UI", 11));
  doc->setTextWidth(text_width);
  return doc;
}

const QTextDocument& bubble_document(const QString& html, const char* colour, int text_width) {
  static std::unique_ptr<QTextDocument> doc;
  static QString last_html;
  static std::string last_colour;
  static int last_width = -1;
  if (!doc || html != last_html || colour != last_colour || text_width != last_width) {
    doc = make_bubble_document(html, colour, text_width);
    // Laid out now, and each line's shaped glyphs kept: a document's lines
    // otherwise drop them after every draw and shape the text again for the
    // next, which was most of the cost of a frame with a bubble up.
    doc->documentLayout();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) b.layout()->setCacheEnabled(true);
    last_html = html;
    last_colour = colour;
    last_width = text_width;
  }
  return *doc;
}

QRectF bubble_rect(double ideal_width, double height, double x, double y, QSize window) {
  const int w = static_cast<int>(ideal_width) + 18;
  const int h = static_cast<int>(height) + 16;
  const double left = std::max(8.0, std::min(x - 12, double(window.width() - w - 8)));
  const double top = std::max(8.0, std::min(y - 70 - h, double(window.height() - h - 8)));
  return QRectF(left, top, w, h);
}
