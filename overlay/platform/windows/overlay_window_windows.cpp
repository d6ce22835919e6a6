#include <QWidget>

#include "overlay/platform/overlay_window.h"
#include "overlay/platform/windows/activation_hand_on_windows.h"

namespace orv {

// A top-most tool window: Windows keeps it above every ordinary window by itself
// and lists it in no taskbar. It is shown without being activated, and the
// system passes every press through it (Qt::WindowTransparentForInput makes the
// layered window WS_EX_TRANSPARENT): the presses on the cores go to windows of
// their own beneath it (core_input_windows.h), which are never activated either.
// Note: no WS_EX_NOACTIVATE set by hand on top of that
// (Qt::WindowDoesNotAcceptFocus only answers a press with MA_NOACTIVATE): under
// Wine, with that style on this window (or on the popup), the companion
// switched back on from the tray icon's popup can stop following the pointer.
// Wine activates it all the same when the active window goes, so it hands any
// activation on (activation_hand_on_windows.h).
Qt::WindowFlags overlay_window_flags() {
  return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
         Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;
}

// The desktop window manager always blends a layered window. Each native
// window made for the layer refuses the activation.
void keep_blended(QWidget& window) { refuse_activation(reinterpret_cast<HWND>(window.winId())); }

std::unique_ptr<KeepOnTop> keep_on_top(const std::vector<QWidget*>&) { return nullptr; }

// Layered windows are always blended.
std::unique_ptr<BlendWatch> watch_blending(std::function<void()>) { return nullptr; }

}  // namespace orv
