#pragma once
// One shortcut as the GlobalShortcuts portal takes and gives them, (sa{sv}):
// its id and its properties (description, preferred_trigger; the desktop's
// trigger_description in its answers).

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace orv {

struct PortalShortcutEntry {
  QString id;
  QVariantMap properties;
};

inline QDBusArgument& operator<<(QDBusArgument& out, const PortalShortcutEntry& s) {
  out.beginStructure();
  out << s.id << s.properties;
  out.endStructure();
  return out;
}

inline const QDBusArgument& operator>>(const QDBusArgument& in, PortalShortcutEntry& s) {
  in.beginStructure();
  in >> s.id >> s.properties;
  in.endStructure();
  return in;
}

}  // namespace orv

Q_DECLARE_METATYPE(orv::PortalShortcutEntry)
