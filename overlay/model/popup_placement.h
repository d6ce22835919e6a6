#pragma once
// Where the ON/OFF popup opens when it belongs to something at an edge of the
// screen (the tray icon in a panel or the taskbar): pointer + (8, 8) would put
// it off the screen there.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace orv {

// The popup's top-left corner: a few px beside `anchor` on the side away from
// the screen edge it sits at (above a tray at the bottom, left of one at the
// right; the top or bottom edge wins in a corner), centred on it along that
// edge, and moved wholly inside `screen`. Where the orb, following the pointer
// to the popup's button, would come to lie on `anchor`, the popup goes to the
// other side facing away from the edges.
QPoint popup_beside(const QRect& anchor, const QSize& popup, const QRect& screen);

// The geometry of the screen that holds the centre of `anchor`, or of the
// primary screen when none does.
QRect screen_around(const QRect& anchor);

}  // namespace orv
