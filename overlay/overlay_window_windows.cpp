#include <QWidget>

#include "overlay/overlay_window.h"

// A top-most tool window: Windows keeps it above every ordinary window by itself
// and lists it in no taskbar. It is never activated (WS_EX_NOACTIVATE), and the
// system passes every press through it (a layered window that is WS_EX_TRANSPARENT):
// the presses on the cores go to windows of their own beneath it
// (core_input_windows.h), which never activate either.
Qt::WindowFlags overlay_window_flags() {
  return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
         Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;
}

std::unique_ptr<KeepOnTop> keep_on_top(const std::vector<QWidget*>&) { return nullptr; }
