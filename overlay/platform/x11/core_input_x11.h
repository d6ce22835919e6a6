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
//
// Where XWayland runs under GNOME Shell, an InputOnly window has no Wayland
// surface, so mutter would give it no press, and the layer's input region is
// not to be relied on (gnome_press_pass.h). There each core has a small
// window of its own instead, as large as the core, drawn on and transparent,
// so that XWayland gives it a surface; it moves with its core. mutter may set
// its input region back to the whole window, which is then the core's box.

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

  // From now on, a window of its own for each core (see above); before the
  // first place().
  void own_surfaces();

  // `each`: each core's pixels as a banded region (banded_region.h) in the
  // layer's device pixels; `cores`: both together; `layer`: where the layer
  // lies on the root, in device pixels. No pixels unmap the window. Allocates
  // nothing once a shape of that many rectangles was seen.
  void place(const QVector<QRect> (&each)[2], const QVector<QRect>& cores, const QRect& layer);

  // Handles a press or release on the window (true: the event is the
  // program's).
  bool take(const xcb_generic_event_t* ev);

  // Every core window that is mapped, to be kept right above the layers.
  static std::vector<xcb_window_t> mapped();

 private:
  // One window and what it takes.
  struct Piece {
    xcb_window_t win = XCB_WINDOW_NONE;
    QRect box;  // on the root, device pixels
    bool mapped = false;
    QVector<QRect> shape;                // its input shape now, in its own pixels
    std::vector<xcb_rectangle_t> rects;  // the last shape sent, kept for its room
  };

  // Puts `piece` at `box` on the root, its input shape `shape` moved by
  // `shift` into its own pixels; made the first time, unmapped by no shape.
  void place(Piece& piece, const QVector<QRect>& shape, const QRect& box, QPoint shift);
  void make(Piece& piece, const QRect& box);

  QWidget& window_;
  xcb_connection_t* conn_;
  bool own_surfaces_ = false;
  xcb_visualid_t visual_ = 0;    // a 32-bit one, for the windows of their own
  xcb_colormap_t colormap_ = 0;  // made for it
  Piece pieces_[2];              // the one window, or each core's
  QVector<QRect> shifted_;       // a shape in a window's own pixels, kept for its room
};

}  // namespace orv
