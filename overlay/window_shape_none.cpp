#include "overlay/window_shape.h"

// Windows: a translucent layered window takes no input through its fully
// transparent pixels, which is exactly what is wanted (while switched off,
// off_hit_area_windows.cpp keeps the way back open); other platforms without
// X11 have no shape to set.
std::unique_ptr<WindowShape> make_window_shape(QWidget&) { return nullptr; }
