#pragma once
// The X server's pixels in Qt's global device-independent coordinates.

#include <QPoint>

namespace orv {

// As QCursor::pos maps the server's pixels: Qt 5 scales each screen about its
// top-left corner, which keeps its place; a point on no screen is taken on the
// primary one.
QPoint qt_from_x(QPoint native);

}  // namespace orv
