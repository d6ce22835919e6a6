#include "overlay/window_shape.h"

// Windows: a translucent layered window takes no input through its fully
// transparent pixels, which is exactly what is wanted; other platforms without
// X11 have no shape to set.
std::unique_ptr<WindowShape> make_window_shape(QWidget&) { return nullptr; }
