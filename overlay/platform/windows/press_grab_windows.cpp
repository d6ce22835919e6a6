#include "overlay/platform/press_grab.h"

namespace orv {

// Windows captures the mouse for a window only when it asks (SetCapture); the
// core windows never do, and the popup is closed by a mouse hook, not a grab.
void end_press_grab() {}

}  // namespace orv
