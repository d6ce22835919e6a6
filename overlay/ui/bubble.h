#pragma once
// The speech bubble's text layout and placement, shared by the painter and by the
// code that works out which part of the window is drawn on.

#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

class QTextDocument;

namespace orv {

// A text document laid out as the bubble shows `html` in `colour`.
std::unique_ptr<QTextDocument> make_bubble_document(const QString& html, const char* colour,
                                                    int text_width);

// The bubble for a document of `ideal_width` x `height` whose first orb sits at
// (x, y) in a window of `window` size: 12 px left of the orb, its bottom 70 px above
// it, kept 8 px inside the window (the margin wins on a window too small for it).
QRectF bubble_rect(double ideal_width, double height, double x, double y, QSize window);

}  // namespace orv
