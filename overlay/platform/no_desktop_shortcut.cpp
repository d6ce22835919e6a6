#include "overlay/platform/desktop_shortcut.h"

namespace orv {

// Windows: the key watcher reads the keys of every window itself.
std::unique_ptr<DesktopShortcut> bind_patrol_shortcut(std::function<void()>) { return nullptr; }

}  // namespace orv
