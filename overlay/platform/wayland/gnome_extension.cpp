#include "overlay/platform/wayland/gnome_extension.h"

#include <QDBusConnection>
#include <QStandardPaths>
#include <QtGlobal>

namespace orv {

QStringList gnome_extension_uuids() {
  return {QStringLiteral("orvalune-watcher@orvalune"),
          QStringLiteral("orvalune-watcher-legacy@orvalune")};
}

bool gnome_session() {
  const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':');
  return desktops.contains(QStringLiteral("GNOME"), Qt::CaseInsensitive) &&
         QDBusConnection::sessionBus().isConnected();
}

bool gnome_extension_installed() {
  for (const QString& uuid : gnome_extension_uuids())
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                "gnome-shell/extensions/" + uuid + "/metadata.json")
             .isEmpty())
      return true;
  return false;
}

}  // namespace orv
