#include "overlay/platform/wayland/compositor_offers.h"

#include <cstring>

#include <wayland-client.h>

namespace orv {

namespace {

void global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  CompositorOffers& offers = *static_cast<CompositorOffers*>(data);
  if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) offers.layer_shell = true;
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) offers.window_frames = true;
}

void global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener REGISTRY{global, global_remove};

}  // namespace

CompositorOffers compositor_offers() {
  CompositorOffers offers;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return offers;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &REGISTRY, &offers);
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return offers;
}

}  // namespace orv
