#include "overlay/platform/wayland/pointer_routes.h"
#include "overlay/platform/wayland/wayland_session.h"

namespace orv {

std::unique_ptr<PointerSource> make_wayland_pointer_source() {
  if (!wayland_session()) return nullptr;
  for (auto make : {make_kwin_pointer_source, make_gnome_pointer_source,
                    make_hyprland_pointer_source, make_unseen_pointer_source})
    if (std::unique_ptr<PointerSource> source = make()) return source;
  return nullptr;
}

}  // namespace orv
