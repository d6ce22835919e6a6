#include "overlay/platform/wayland/pointer_routes.h"

namespace orv {

std::unique_ptr<PointerSource> make_kwin_pointer_source() { return nullptr; }

}  // namespace orv
