#include "overlay/platform/wayland/wayland_session.h"

#include <QtGlobal>

namespace orv {

bool wayland_session() { return qEnvironmentVariableIsSet("WAYLAND_DISPLAY"); }

}  // namespace orv
