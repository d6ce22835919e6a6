#include <QWidget>

#include "overlay/overlay_window.h"

// A top-most tool window: Windows keeps it above every ordinary window by itself
// and lists it in no taskbar; it is shown without being activated.
// Note: neither Qt::WindowDoesNotAcceptFocus nor WS_EX_NOACTIVATE, because
// under Wine either one kept the ON/OFF popup from taking its button's click
// (the popup stayed open, under the layer) or from closing on a click beside
// the tray icon; a press on a core may still activate the layer here.
Qt::WindowFlags overlay_window_flags() {
  return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool;
}

std::unique_ptr<KeepOnTop> keep_on_top(const std::vector<QWidget*>&) { return nullptr; }
