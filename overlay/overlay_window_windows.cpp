#include <QWidget>

#include "overlay/overlay_window.h"

// A top-most tool window: Windows keeps it above every ordinary window by itself
// and lists it in no taskbar; Qt gives a window that takes no focus
// WS_EX_NOACTIVATE.
Qt::WindowFlags overlay_window_flags() {
  return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
         Qt::WindowDoesNotAcceptFocus;
}

std::unique_ptr<KeepOnTop> keep_on_top(const std::vector<QWidget*>&) { return nullptr; }
