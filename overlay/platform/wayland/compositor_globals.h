#pragma once
// The compositor's globals the layers speak beyond what Qt binds for itself,
// bound once on Qt's own registry and kept for the program's run.

struct wl_subcompositor;
struct wp_viewporter;

namespace QtWaylandClient {
class QWaylandDisplay;
}

namespace orv {

struct CompositorGlobals {
  wl_subcompositor* subcompositor = nullptr;
  wp_viewporter* viewporter = nullptr;  // null where the compositor has none
};

const CompositorGlobals& compositor_globals(QtWaylandClient::QWaylandDisplay& display);

}  // namespace orv
