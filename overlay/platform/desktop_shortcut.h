#pragma once
// Ctrl+Alt+P through the desktop's own shortcuts. In a Wayland session no
// program can read the keys typed into another program's window, so the key
// watcher hears the chord only while one of XWayland's windows has the focus;
// the desktop's shortcut service hears it whatever window has it.

#include <functional>
#include <memory>

namespace orv {

// Holds the binding; dropping it removes the shortcut from the desktop.
class DesktopShortcut {
 public:
  virtual ~DesktopShortcut() = default;
};

// Binds Ctrl+Alt+P on the desktop in use, calling `pressed` on the GUI thread
// each time it is pressed, or nullptr where the desktop offers no way (an X11
// session or Windows, where the key watcher reads the keys itself).
std::unique_ptr<DesktopShortcut> bind_patrol_shortcut(std::function<void()> pressed);

}  // namespace orv
