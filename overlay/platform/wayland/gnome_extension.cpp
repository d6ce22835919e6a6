#include "overlay/platform/wayland/gnome_extension.h"

#include <QDBusConnection>
#include <QStandardPaths>
#include <QtGlobal>

namespace orv {

QDBusMessage gnome_extension_call(const char* name) {
  return QDBusMessage::createMethodCall(GNOME_EXTENSION_SERVICE, GNOME_EXTENSION_PATH,
                                        GNOME_EXTENSION_INTERFACE, name);
}

QStringList gnome_extension_uuids() {
  return {QStringLiteral("orvalune-watcher@orvalune"),
          QStringLiteral("orvalune-watcher-legacy@orvalune")};
}

bool gnome_desktop() {
  return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
      .split(':')
      .contains(QStringLiteral("GNOME"), Qt::CaseInsensitive);
}

bool gnome_session() { return gnome_desktop() && QDBusConnection::sessionBus().isConnected(); }

bool gnome_extension_installed() {
  for (const QString& uuid : gnome_extension_uuids())
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                "gnome-shell/extensions/" + uuid + "/metadata.json")
             .isEmpty())
      return true;
  return false;
}

}  // namespace orv
