#pragma once
// The presses on the orbs' cores, taken by one small InputOnly window per core
// on the root window, moved with the orb. An input-shape change of the
// desktop-sized layer makes a compositing manager repaint the whole layer; a
// compositor paints no InputOnly window, so moving one damages nothing. The
// layer itself takes no input at all.

#include <QRegion>
#include <vector>

#include <xcb/xcb.h>

class QWidget;

class CoreInputWindows {
 public:
  // `window`: the layer the cores are drawn on; presses are handed to it as
  // Qt mouse events, so the application's event filters see them as before.
  CoreInputWindows(QWidget& window, xcb_connection_t* conn);
  ~CoreInputWindows();
  CoreInputWindows(const CoreInputWindows&) = delete;
  CoreInputWindows& operator=(const CoreInputWindows&) = delete;

  // The cores' pixels, one region per orb, in the layer's device pixels, with
  // the layer's device top-left on the root. An empty region unmaps its window.
  void place(const QRegion (&cores)[2], QPoint origin);

  // Handles a press or release on one of the core windows (true: the event
  // is the program's).
  bool take(const xcb_generic_event_t* ev);

  // Every core window that is mapped, to be kept right above the layers.
  static std::vector<xcb_window_t> mapped();

 private:
  struct Core {
    xcb_window_t win = XCB_WINDOW_NONE;
    QRect box;      // on the root, device pixels; empty while unmapped
    QSize shaped;   // the size its own input shape was set for
    QRegion shape;  // that shape, in the window's own pixels
  };
  void place_one(Core& core, const QRegion& pixels, QPoint origin);

  QWidget& window_;
  xcb_connection_t* conn_;
  Core cores_[2];
};
