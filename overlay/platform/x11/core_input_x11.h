#pragma once
// The presses on the orbs' cores, taken by an InputOnly window on the root
// that lies over the layer, its input shape the cores' pixels. An input-shape
// change of the desktop-sized layer makes a compositing manager repaint the
// whole layer; a compositor paints no InputOnly window, so reshaping one
// damages nothing. Nor does it move: a moved window costs the server a new
// clip of its siblings and a ConfigureNotify to every client watching the
// root (window managers, compositors, the program's own stacking keeper),
// while a new input shape only makes the server look again at which window
// is under the pointer. The layer itself takes no input at all.

#include <QRect>
#include <QVector>
#include <vector>

#include <xcb/xcb.h>

class QWidget;

namespace orv {

class CoreInputWindow {
 public:
  // `window`: the layer the cores are drawn on; presses are handed to it as
  // Qt mouse events, so the application's event filters see them as before.
  CoreInputWindow(QWidget& window, xcb_connection_t* conn);
  ~CoreInputWindow();
  CoreInputWindow(const CoreInputWindow&) = delete;
  CoreInputWindow& operator=(const CoreInputWindow&) = delete;

  // `cores`: the cores' pixels as a banded region (banded_region.h) in the
  // layer's device pixels; `layer`: where the layer lies on the root, in
  // device pixels. No pixels unmap the window. Allocates nothing once a shape
  // of that many rectangles was seen.
  void place(const QVector<QRect>& cores, const QRect& layer);

  // Handles a press or release on the window (true: the event is the
  // program's).
  bool take(const xcb_generic_event_t* ev);

  // Every core window that is mapped, to be kept right above the layers.
  static std::vector<xcb_window_t> mapped();

 private:
  QWidget& window_;
  xcb_connection_t* conn_;
  xcb_window_t win_ = XCB_WINDOW_NONE;
  QRect box_;  // on the root, device pixels
  bool mapped_ = false;
  QVector<QRect> shape_;                // its input shape now
  std::vector<xcb_rectangle_t> rects_;  // the last shape sent, kept for its room
};

}  // namespace orv
