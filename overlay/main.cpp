#include <QApplication>
#include <QLocale>
#include <atomic>
#include <cstdio>
#include <memory>

#include "core/data_dir.h"
#include "core/event_log.h"
#include "overlay/platform/desktop_shortcut.h"
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#include "overlay/platform/wayland/layer_shell.h"
#include "overlay/platform/wayland/quit_on_terminate.h"
#include "overlay/platform/wayland/wayland_session.h"
#endif
#include "overlay/ui/first_run.h"
#include "overlay/ui/hard_key_watcher.h"
#include "overlay/ui/resources.h"
#include "overlay/ui/right_click_filter.h"
#include "overlay/ui/tray_icon.h"
#include "overlay/ui/watcher.h"
#include "watch/connection_lister.h"

namespace {

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
QtMessageHandler qt_message_handler = nullptr;

// Note: Qt's xcb platform ends the program with exit(1) from inside the event
// loop when the X connection breaks (the server ended, the session closed), so
// no code of ours runs on that way out; only the warning it gives first does
// ("The X11 connection broke (error 1). Did the X11 server die?", or, where
// Xlib notices first, "The X11 connection broke: I/O error (code 1)"). That
// warning leaves a line in the log, and then goes on as Qt's own.
void log_lost_x_connection(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
  static std::atomic<bool> logged{false};
  if (message.startsWith(QLatin1String("The X11 connection broke")) && !logged.exchange(true))
    orv::log("X connection lost");
  qt_message_handler(type, context, message);
}
#endif

}  // namespace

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
  // Said once where a terminal or a session log sees it; the tray's tooltip
  // keeps saying it. (On Windows standard error goes nowhere: the tooltip only.)
  if (!orv::DATA_NOTICE.empty())
    std::fprintf(stderr, "orvalune-watcher: %s\n", orv::DATA_NOTICE.c_str());
  qt_message_handler = qInstallMessageHandler(log_lost_x_connection);

  // Qt can place no window of its own kind globally on Wayland. Where the
  // compositor offers layer-shell the layers are layer surfaces; elsewhere
  // (GNOME, weston) a Wayland session runs the companion through XWayland,
  // unless the user chose a platform.
  const bool layer_shell = orv::choose_layer_shell();
  if (!layer_shell && orv::wayland_session() && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  // The program draws no GL; without this Qt's xcb platform loads its GLX
  // integration and with it the GL driver (Mesa's LLVM alone is tens of MB).
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  // Likewise on Qt's wayland platform, which has no such choice: a widget's
  // window that may one day hold GL makes it set up EGL, which loads the GL
  // driver (about 50 MB).
  if (layer_shell) QApplication::setAttribute(Qt::AA_ForceRasterWidgets);
#endif

  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  QApplication app(argc, argv);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  orv::quit_on_terminate();
#endif
  QApplication::setQuitOnLastWindowClosed(true);
  // The menus and windows in the system's language, English where it has none.
  orv::install_translation(QLocale::system());

  orv::Watcher watcher;
  watcher.show();
  watcher.raise();

  orv::GlobalRightClickFilter filter(&watcher);
  app.installEventFilter(&filter);

  orv::HardKeyWatcher keys(&app, &watcher);
  // Where the key watcher cannot hear the chord in other programs' windows.
  const std::unique_ptr<orv::DesktopShortcut> patrol_shortcut =
      orv::bind_patrol_shortcut([&watcher] { watcher.toggle_patrol(); });

  // The way back on while switched off, where the desktop has a tray; and
  // the way out (its menu's Quit) where Esc cannot be heard.
  orv::TrayIcon tray(watcher);

  if (orv::DATA_FIRST_RUN)
    orv::tell_first_run(watcher, QSystemTrayIcon::isSystemTrayAvailable() ? &tray.icon : nullptr);

  return app.exec();
}
