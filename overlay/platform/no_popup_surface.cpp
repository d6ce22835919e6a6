#include "overlay/platform/popup_surface.h"

namespace orv {

void make_popup_surface(QWidget&) {}

}  // namespace orv
