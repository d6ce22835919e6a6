#include "overlay/platform/wayland/layer_shell_offered.h"

#include <cstring>

#include <wayland-client.h>

namespace orv {

namespace {

void global(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
  if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) *static_cast<bool*>(data) = true;
}

void global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener REGISTRY{global, global_remove};

}  // namespace

bool compositor_offers_layer_shell() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  bool offered = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &REGISTRY, &offered);
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return offered;
}

}  // namespace orv
