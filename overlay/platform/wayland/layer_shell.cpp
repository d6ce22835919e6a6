#include "overlay/platform/wayland/layer_shell.h"

#include <LayerShellQt/Window>
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtPlugin>
#include <qpa/qplatformwindow.h>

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

// Note: KWin (5.27) activates any window of the normal kind that is pressed,
// and a layer surface is of that kind unless its scope names another: it
// then gives the surface the keyboard although it asked for none, and the
// user's window never gets it back. The kinds it spares (a dock, a splash)
// lie below an active full-screen window. So a layer surface that is given
// the keyboard is made again at once: KWin then hands the keyboard back along
// its focus chain, to the window that had it, as it does for any window that
// goes.
class GiveKeyboardBack final : public QObject {
 public:
  explicit GiveKeyboardBack(QWindow& window) : QObject(&window), window_(window) {
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* obj, QEvent* event) override {
    const bool taken = obj == &window_ && event->type() == QEvent::FocusIn;
    // While a popup of the program is open it may hold the keyboard, as
    // menus do; made again then, the layer would close it.
    const bool popup_gone = event->type() == QEvent::Hide && obj->isWidgetType() &&
                            static_cast<QWidget*>(obj)->windowType() == Qt::Popup;
    if (taken) taken_ = true;
    if (taken || (popup_gone && taken_)) QTimer::singleShot(0, this, [this] { give_back(); });
    return false;
  }

 private:
  void give_back() {
    QPlatformWindow* surface = window_.handle();
    if (!taken_ || QApplication::activePopupWidget() || !surface || !window_.isVisible()) return;
    taken_ = false;
    surface->setVisible(false);
    surface->setVisible(true);
  }

  QWindow& window_;
  bool taken_ = false;  // the surface was given the keyboard and has not given it back
};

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
  new GiveKeyboardBack(*window.windowHandle());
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
