#include "overlay/platform/wayland/pointer_routes.h"

namespace orv {

std::unique_ptr<PointerSource> make_gnome_pointer_source() { return nullptr; }

}  // namespace orv
