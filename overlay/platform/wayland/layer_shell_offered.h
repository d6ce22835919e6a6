#pragma once

namespace orv {

// Whether the compositor of this session (WAYLAND_DISPLAY) offers
// zwlr_layer_shell_v1: one registry round trip on a connection of its own,
// before Qt connects. False where none can be made.
bool compositor_offers_layer_shell();

}  // namespace orv
