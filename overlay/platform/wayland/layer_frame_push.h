#pragma once

#include <memory>

#include "overlay/platform/frame_push.h"

namespace orv {

// The frames of a layer surface (layer_shell.h) in shared-memory buffers of
// the pusher's own, as large as the companion's boxes, in a subsurface
// placed over them. Qt's store keeps two buffers as large as the surface
// and, whenever the compositor still holds the one last shown (every frame,
// with a compositor that reads the pixels when it draws, as pixman ones do),
// copies the whole of it into the other before it paints: 4 MB a frame at
// 1280x800. nullptr where the window is no layer surface.
std::unique_ptr<FramePush> make_layer_frame_push(QWidget& window, PaintFrame paint);

}  // namespace orv
