#pragma once
// The presses on the orbs' cores, taken by one small InputOnly window per core
// on the root window, moved with the orb. An input-shape change of the
// desktop-sized layer makes a compositing manager repaint the whole layer; a
// compositor paints no InputOnly window, so moving one damages nothing. The
// layer itself takes no input at all.

#include <QRect>
#include <QVector>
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

  // The cores' pixels, as each_core_rows gives them for each orb, in the
  // layer's device pixels, with the layer's device top-left on the root. No
  // rows unmap its window. Allocates nothing once the cores' sizes were seen.
  void place(const QVector<QRect> (&cores)[2], QPoint origin);

  // Handles a press or release on one of the core windows (true: the event
  // is the program's).
  bool take(const xcb_generic_event_t* ev);

  // Every core window that is mapped, to be kept right above the layers.
  static std::vector<xcb_window_t> mapped();

 private:
  struct Core {
    xcb_window_t win = XCB_WINDOW_NONE;
    QRect box;                 // on the root, device pixels; empty while unmapped
    std::vector<QRect> shape;  // its input shape's rows, in the window's own pixels
  };
  void place_one(Core& core, const QVector<QRect>& rows, QPoint origin);

  QWidget& window_;
  xcb_connection_t* conn_;
  Core cores_[2];
  std::vector<xcb_rectangle_t> rects_;  // the last shape sent, kept for its room
};
