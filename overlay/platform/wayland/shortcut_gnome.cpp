#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QObject>

#include "overlay/platform/wayland/gnome_extension.h"
#include "overlay/platform/wayland/shortcut_routes.h"

namespace orv {

namespace {

// Ctrl+Alt+P grabbed by the project's shell extension for this copy of the
// program, asked again whenever the shell loads the extension anew (a login
// after it was installed, the user turning it off and on). The extension lets
// the key go when the program leaves the bus; dropping the binding lets it go
// at once.
class GnomeShortcut final : public QObject, public DesktopShortcut {
  Q_OBJECT

 public:
  explicit GnomeShortcut(Pressed pressed)
      : pressed_(std::move(pressed)), bus_(QDBusConnection::sessionBus()) {
    watch_.setConnection(bus_);
    watch_.addWatchedService(GNOME_EXTENSION_SERVICE);
    connect(&watch_, &QDBusServiceWatcher::serviceRegistered, this, &GnomeShortcut::grab);
    bus_.connect(GNOME_EXTENSION_SERVICE, GNOME_EXTENSION_PATH, GNOME_EXTENSION_INTERFACE,
                 "PatrolKeyPressed", this, SLOT(heard()));
    if (bus_.interface()->isServiceRegistered(GNOME_EXTENSION_SERVICE)) grab();
  }

  ~GnomeShortcut() override { bus_.send(gnome_extension_call("ReleasePatrolKey")); }

 private slots:
  void heard() { pressed_(); }

 private:
  void grab() { bus_.asyncCall(gnome_extension_call("GrabPatrolKey")); }

  Pressed pressed_;
  QDBusConnection bus_;
  QDBusServiceWatcher watch_;
};

}  // namespace

std::unique_ptr<DesktopShortcut> bind_gnome_shortcut(Pressed pressed) {
  if (!gnome_session()) return nullptr;
  return std::make_unique<GnomeShortcut>(std::move(pressed));
}

}  // namespace orv

#include "shortcut_gnome.moc"
