#pragma once
// Makes an XWayland compositor draw a window of the program that it has just
// placed but not drawn yet.
//
// weston 10 gives an override-redirect window (the layer, the ON/OFF popup) its
// view at once, but assigns the view to an output only at the compositor's next
// repaint, and a surface on no output asks for no repaint: the window stays
// unseen, although mapped and on top in X, until something else on the screen
// changes (the pointer moving through the compositor, another window opening).
// So, under weston's window manager only, after one of the program's windows
// has been mapped, something the compositor does draw is changed, a few times
// over two seconds:
//  - while no popup holds the pointer: the pointer's cursor, for an instant, by
//    a grab with a cursor of its own, released at once; XWayland hands the new
//    cursor to the compositor, which repaints its output;
//  - while the popup is open (a grab of ours would end Qt's): one pixel of a
//    layer that is already on the screen, copied onto itself.
// X11 desktops and other XWayland compositors get none of this.

#include <QObject>
#include <vector>

#include <xcb/xcb.h>

class QWidget;

namespace orv {

class XWaylandWake : public QObject {
 public:
  XWaylandWake(xcb_connection_t* conn, xcb_window_t root, const std::vector<QWidget*>& overlays);
  ~XWaylandWake() override;
  XWaylandWake(const XWaylandWake&) = delete;
  XWaylandWake& operator=(const XWaylandWake&) = delete;

  // One of the program's windows has been mapped.
  void mapped();

 private:
  void wake();

  xcb_connection_t* conn_;
  xcb_window_t root_;
  std::vector<QWidget*> overlays_;
  bool xwayland_ = false;
  xcb_cursor_t cursor_ = XCB_NONE;
  xcb_gcontext_t gc_ = XCB_NONE;
};

}  // namespace orv
