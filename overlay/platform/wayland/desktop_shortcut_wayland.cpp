#include "overlay/platform/wayland/shortcut_routes.h"
#include "overlay/platform/wayland/wayland_session.h"

namespace orv {

std::unique_ptr<DesktopShortcut> bind_patrol_shortcut(std::function<void()> pressed) {
  if (!wayland_session()) return nullptr;
  for (auto bind :
       {bind_kglobalaccel_shortcut, bind_gnome_shortcut, bind_sway_shortcut, bind_portal_shortcut})
    if (std::unique_ptr<DesktopShortcut> shortcut = bind(pressed)) return shortcut;
  return nullptr;
}

}  // namespace orv
