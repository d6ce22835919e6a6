#include <QApplication>
#include <cstdio>

#include "core/data_dir.h"
#include "overlay/ui/hard_key_watcher.h"
#include "overlay/ui/right_click_filter.h"
#include "overlay/ui/tray_icon.h"
#include "overlay/ui/watcher.h"
#include "watch/connection_lister.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // The program prints nothing; a console it was started from, or a handle it
  // inherited, gets nothing either. A failure is ignored.
  FILE* ignored = nullptr;
  freopen_s(&ignored, "NUL", "w", stdout);
  freopen_s(&ignored, "NUL", "w", stderr);
#endif
  orv::settle_data_paths();
  orv::settle_connection_lister();

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  // Qt can neither place a window globally nor read the pointer outside its own
  // surfaces on Wayland, so a Wayland session runs the companion through
  // XWayland unless the user chose a platform.
  if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  // The program draws no GL; without this Qt's xcb platform loads its GLX
  // integration and with it the GL driver (Mesa's LLVM alone is tens of MB).
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
#endif

  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(true);

  orv::Watcher watcher;
  watcher.show();
  watcher.raise();

  orv::GlobalRightClickFilter filter(&watcher);
  app.installEventFilter(&filter);

  orv::HardKeyWatcher keys(&app, &watcher);

  // The way back on while switched off, where the desktop has a tray.
  orv::TrayIcon tray(watcher);

  return app.exec();
}
