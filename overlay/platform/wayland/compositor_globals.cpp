#include "overlay/platform/wayland/compositor_globals.h"

#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <wayland-client.h>

#include "viewporter-client-protocol.h"

namespace orv {

const CompositorGlobals& compositor_globals(QtWaylandClient::QWaylandDisplay& display) {
  static const CompositorGlobals g = [&display] {
    CompositorGlobals found;
    for (const QtWaylandClient::QWaylandDisplay::RegistryGlobal& r : display.globals()) {
      if (r.interface == QLatin1String(wl_subcompositor_interface.name))
        found.subcompositor = static_cast<wl_subcompositor*>(
            wl_registry_bind(r.registry, r.id, &wl_subcompositor_interface, 1));
      if (r.interface == QLatin1String(wp_viewporter_interface.name))
        found.viewporter = static_cast<wp_viewporter*>(
            wl_registry_bind(r.registry, r.id, &wp_viewporter_interface, 1));
    }
    return found;
  }();
  return g;
}

}  // namespace orv
