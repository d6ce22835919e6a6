#include "overlay/platform/overlay_window.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "overlay/platform/wayland/layer_shell.h"
#endif

namespace orv {

void make_overlay_window(QWidget& window, QScreen* screen, const QRect& geometry) {
  window.setGeometry(geometry);
  window.setWindowFlags(overlay_window_flags());
  window.setAttribute(Qt::WA_TranslucentBackground, true);
  window.setAttribute(Qt::WA_TransparentForMouseEvents, true);
  // Neither showing it nor a press on it may take the focus from the user's window.
  window.setAttribute(Qt::WA_ShowWithoutActivating, true);
  // The native window is made now and put on `screen`, then placed again: a
  // window takes the scale factor of the screen it is on, and Qt makes it on
  // the primary screen.
  window.winId();
  window.windowHandle()->setScreen(screen);
  window.setGeometry(geometry);
  keep_blended(window);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  make_layer_surface(window, screen);
#endif
}

bool overlay_window_per_screen() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  return on_layer_shell();
#else
  return false;
#endif
}

void place_overlay_window(QWidget& window, QScreen* screen, const QRect& geometry) {
  window.hide();
  QWindow* handle = window.windowHandle();
  handle->destroy();
  handle->setScreen(screen);
  window.setGeometry(geometry);
  handle->create();
  keep_blended(window);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  make_layer_surface(window, screen);
#endif
}

bool remake_overlay_window(QWidget& window, bool translucent) {
  if (window.testAttribute(Qt::WA_TranslucentBackground) == translucent) return false;
  const bool shown = window.isVisible();
  // Read when the native window is made: the visual with an alpha channel or not.
  window.setAttribute(Qt::WA_TranslucentBackground, translucent);
  // Qt hides the widget with its native window.
  QWindow* handle = window.windowHandle();
  handle->destroy();
  handle->create();
  keep_blended(window);
  return shown;
}

}  // namespace orv
