#include "overlay/platform/wayland/shortcut_routes.h"

namespace orv {

std::unique_ptr<DesktopShortcut> bind_gnome_shortcut(Pressed) { return nullptr; }

}  // namespace orv
