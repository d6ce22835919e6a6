#pragma once

#include <memory>

#include "overlay/platform/window_shape.h"

namespace orv {

// The shape keeper of a layer surface (layer_shell.h): its input region the
// orbs' cores, in the surface's logical pixels, or the whole surface while a
// popup of the program is open, so that a press anywhere beside the popup
// reaches the program, and Qt closes the popup, as menus close. The region is
// that of the popup that takes the layer's presses (layer_input_popup.h) once
// it shows. The compositor blends every surface: nothing is cut.
std::unique_ptr<WindowShape> make_layer_window_shape(QWidget& window);

}  // namespace orv
