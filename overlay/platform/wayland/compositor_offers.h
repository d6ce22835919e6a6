#pragma once

namespace orv {

// What the compositor of this session (WAYLAND_DISPLAY) offers, asked in one
// registry round trip on a connection of its own, before Qt connects. Nothing
// where no connection can be made.
struct CompositorOffers {
  bool layer_shell = false;    // zwlr_layer_shell_v1
  bool window_frames = false;  // zxdg_decoration_manager_v1: it frames windows itself
};

CompositorOffers compositor_offers();

}  // namespace orv
