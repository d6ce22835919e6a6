#pragma once
// Puts an overlay window's frames on the screen without Qt's backing store. Qt
// keeps a store as large as the window (32 MB for a 3840x2160 desktop) and,
// on X11, waits for the X server at every frame before it may draw into the
// shared memory it flushes from. A companion a few hundred pixels wide needs
// neither: each frame paints what it repaints into a small image of its own
// and hands those pixels to the window system at once.

#include <functional>
#include <memory>

#include "overlay/model/repaint_boxes.h"

class QPainter;
class QWidget;

namespace orv {

class FramePush {
 public:
  virtual ~FramePush() = default;

  // Paints `boxes` (the window's logical coordinates) onto transparent pixels
  // with the pusher's paint function and puts them on the window.
  virtual void push(const RepaintBoxes& boxes) = 0;
};

// Draws a frame with `p`, which the pusher has placed so that it draws in the
// window's logical coordinates; it must draw the pixels the window's paint
// handler draws. The painter is the pusher's own and lives from frame
// to frame: what the function leaves set (pen, brush, font) stays set.
using PaintFrame = std::function<void(QPainter& p)>;

// The pusher for `window`, drawing with `paint`, which it takes out of Qt's own
// repainting, or nullptr where Qt's repaint serves: another platform than X11
// and Windows, a server whose pixel layout differs from ours, a window that is
// not a layered one on Windows, or a window drawn at a scale factor other than
// 1 (there Qt's store paints in device pixels that a small image placed at
// whole logical pixels would not meet exactly).
std::unique_ptr<FramePush> make_frame_push(QWidget& window, PaintFrame paint);

}  // namespace orv
