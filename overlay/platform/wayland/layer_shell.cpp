#include "overlay/platform/wayland/layer_shell.h"

#include <LayerShellQt/Window>
#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtPlugin>

#include "overlay/platform/popup_surface.h"
#include "overlay/platform/wayland/compositor_offers.h"
#include "overlay/platform/wayland/layer_shell_integration.h"
#include "overlay/platform/wayland/wayland_session.h"

Q_IMPORT_PLUGIN(LayerShellIntegrationPlugin)

namespace orv {

namespace {

using LayerShellQt::Window;

// Above every window, taking no room from them and never the keyboard.
Window* above_all(QWindow& window, QScreen* screen) {
  mark_layer_window(window);
  Window* layer = Window::get(&window);
  layer->setLayer(Window::LayerOverlay);
  layer->setExclusiveZone(-1);
  layer->setKeyboardInteractivity(Window::KeyboardInteractivityNone);
  layer->setDesiredOutput(screen);
  layer->setScope(QStringLiteral("orvalune-watcher"));
  return layer;
}

// The compositor closes a layer surface whose output went, and layer-shell-qt
// then closes its window, which would end the program with the last of them:
// the companion's layers are never closed but placed on the outputs there are
// (place_overlay_window), so the close is refused.
class RefuseClose final : public QObject {
 public:
  explicit RefuseClose(QWindow& window) : QObject(&window) { window.installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

const char KEPT_PROPERTY[] = "_orv_layer_kept";

}  // namespace

bool choose_layer_shell() {
  if (!wayland_session()) return false;
  // A platform the user chose stays; on Qt's wayland one the layer still serves.
  const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
  if (!chosen.isEmpty() && !chosen.startsWith("wayland")) return false;
  if (qEnvironmentVariableIsSet("QT_WAYLAND_SHELL_INTEGRATION")) return false;
  const CompositorOffers offers = compositor_offers();
  if (!offers.layer_shell) return false;
  if (chosen.isEmpty()) qputenv("QT_QPA_PLATFORM", "wayland");
  qputenv("QT_WAYLAND_SHELL_INTEGRATION", LAYER_SHELL_INTEGRATION);
  // At the first window it shows, Qt asks whether it could draw windows'
  // frames itself, which sets up EGL and loads the GL driver (about 50 MB)
  // into a program that draws no GL. Where the compositor offers to frame
  // windows, Qt leaves the program's windows to it (KWin and sway frame them),
  // so the question is not asked there.
  if (offers.window_frames && !qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
  return true;
}

bool on_layer_shell() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
         qgetenv("QT_WAYLAND_SHELL_INTEGRATION") == LAYER_SHELL_INTEGRATION;
}

void make_layer_surface(QWidget& window, QScreen* screen) {
  if (!on_layer_shell()) return;
  window.winId();
  Window* layer = above_all(*window.windowHandle(), screen);
  layer->setAnchors(Window::Anchors(Window::AnchorTop | Window::AnchorBottom | Window::AnchorLeft |
                                    Window::AnchorRight));
  // Once for each window, which may be made a layer surface again (placed
  // on another output).
  QWindow& handle = *window.windowHandle();
  if (handle.property(KEPT_PROPERTY).toBool()) return;
  handle.setProperty(KEPT_PROPERTY, true);
  new RefuseClose(handle);
}

void make_popup_surface(QWidget& popup) {
  if (!on_layer_shell()) return;
  QScreen* screen = QGuiApplication::screenAt(popup.geometry().center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  popup.winId();
  Window* layer = above_all(*popup.windowHandle(), screen);
  // Placed from the output's top-left corner, where the popup was put.
  layer->setAnchors(Window::Anchors(Window::AnchorTop | Window::AnchorLeft));
  const QPoint at = popup.pos() - screen->geometry().topLeft();
  layer->setMargins(QMargins(at.x(), at.y(), 0, 0));
}

}  // namespace orv
