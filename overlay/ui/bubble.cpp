#include "overlay/ui/bubble.h"

#include <QFont>
#include <QTextDocument>
#include <algorithm>

namespace orv {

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

QRectF bubble_rect(double ideal_width, double height, double x, double y, QSize window) {
  const int w = static_cast<int>(ideal_width) + 18;
  const int h = static_cast<int>(height) + 16;
  const double left = std::max(8.0, std::min(x - 12, double(window.width() - w - 8)));
  const double top = std::max(8.0, std::min(y - 70 - h, double(window.height() - h - 8)));
  return QRectF(left, top, w, h);
}

}  // namespace orv
