#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QObject>

#include "overlay/platform/wayland/shortcut_routes.h"

namespace orv {

namespace {

// A key sequence as KGlobalAccel sends it: a structure of up to four keys,
// each Qt's modifiers | key, the unused ones 0.
struct KeySequence {
  QList<int> keys;
};

QDBusArgument& operator<<(QDBusArgument& out, const KeySequence& sequence) {
  out.beginStructure();
  out << sequence.keys;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, KeySequence& sequence) {
  in.beginStructure();
  in >> sequence.keys;
  in.endStructure();
  return in;
}

}  // namespace

}  // namespace orv

Q_DECLARE_METATYPE(orv::KeySequence)

namespace orv {

namespace {

const QString SERVICE = QStringLiteral("org.kde.kglobalaccel");
const QString ACCEL_PATH = QStringLiteral("/kglobalaccel");
const QString ACCEL = QStringLiteral("org.kde.KGlobalAccel");
const QString COMPONENT = QStringLiteral("orvalune-watcher");
const QString ACTION = QStringLiteral("toggle-patrol");
// The name every running copy queues for.
const QString COPIES = QStringLiteral("org.orvalune.Watcher.PatrolShortcut");
// Component, action, and their names in the desktop's shortcut settings.
const QStringList ACTION_ID = {COMPONENT, ACTION, QStringLiteral("ORVALUNE WATCHER"),
                               QStringLiteral("Patrol on/off")};
constexpr int CHORD = Qt::CTRL | Qt::ALT | Qt::Key_P;
// kglobalaccel's flags for setShortcutKeys.
constexpr uint IS_DEFAULT = 1;
constexpr uint SET_PRESENT = 2;
// kglobalaccel answers at once; one that hangs must not hold the start up.
constexpr int CALL_MS = 2000;

bool call(const QString& path, const QString& interface, const QString& method,
          const QVariantList& args, QVariant* answer = nullptr) {
  QDBusMessage message = QDBusMessage::createMethodCall(SERVICE, path, interface, method);
  message.setArguments(args);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, CALL_MS);
  if (reply.type() != QDBusMessage::ReplyMessage) return false;
  if (answer) *answer = reply.arguments().value(0);
  return true;
}

QVariant chord() { return QVariant::fromValue(QList<KeySequence>{KeySequence{{CHORD, 0, 0, 0}}}); }

// A component of the program's own, bound as KDE programs bind their global
// shortcuts: the chord is its default, and the one the user gave it in the
// shortcut settings, if any, is the one kglobalaccel keeps.
class KGlobalAccelShortcut final : public QObject, public DesktopShortcut {
  Q_OBJECT

 public:
  explicit KGlobalAccelShortcut(Pressed pressed) : pressed_(std::move(pressed)) {}

  // As KDE programs leave: the binding is kept in the settings, but no longer
  // takes the keys from other programs. All copies share the component, so
  // the last copy to go does it: each copy waits in the bus's queue for a
  // name of the program's own while it runs, and one that finds no other
  // copy there is the last.
  ~KGlobalAccelShortcut() override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListQueuedOwners"));
    ask.setArguments({COPIES});
    QStringList others = bus.call(ask, QDBus::Block, CALL_MS).arguments().value(0).toStringList();
    others.removeAll(bus.baseService());
    if (others.isEmpty()) call(ACCEL_PATH, ACCEL, QStringLiteral("setInactive"), {ACTION_ID});
    bus.interface()->unregisterService(COPIES);
  }

  bool bind() {
    QDBusConnection::sessionBus().interface()->registerService(
        COPIES, QDBusConnectionInterface::QueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    QVariant component;
    QVariant keys;
    if (!call(ACCEL_PATH, ACCEL, QStringLiteral("doRegister"), {ACTION_ID}) ||
        !call(ACCEL_PATH, ACCEL, QStringLiteral("setShortcutKeys"),
              {ACTION_ID, chord(), SET_PRESENT}, &keys) ||
        !call(ACCEL_PATH, ACCEL, QStringLiteral("setShortcutKeys"),
              {ACTION_ID, chord(), IS_DEFAULT}) ||
        !call(ACCEL_PATH, ACCEL, QStringLiteral("getComponent"), {COMPONENT}, &component))
      return false;
    // None where another program holds the chord.
    const auto active = qdbus_cast<QList<KeySequence>>(keys.value<QDBusArgument>());
    if (active.isEmpty() || active.first().keys.value(0) == 0) return false;
    return QDBusConnection::sessionBus().connect(SERVICE, component.value<QDBusObjectPath>().path(),
                                                 QStringLiteral("org.kde.kglobalaccel.Component"),
                                                 QStringLiteral("globalShortcutPressed"), this,
                                                 SLOT(on_pressed(QString, QString, qlonglong)));
  }

 private Q_SLOTS:
  void on_pressed(const QString& component, const QString& action, qlonglong) {
    if (component == COMPONENT && action == ACTION) pressed_();
  }

 private:
  const Pressed pressed_;
};

}  // namespace

std::unique_ptr<DesktopShortcut> bind_kglobalaccel_shortcut(Pressed pressed) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  // Only where KWin runs it: elsewhere the bus may start a kglobalaccel of
  // its own on the first call, which takes no keys on a Wayland desktop.
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(SERVICE) ||
      !bus.interface()->isServiceRegistered(QStringLiteral("org.kde.KWin")))
    return nullptr;
  qDBusRegisterMetaType<KeySequence>();
  qDBusRegisterMetaType<QList<KeySequence>>();
  auto shortcut = std::make_unique<KGlobalAccelShortcut>(std::move(pressed));
  if (!shortcut->bind()) return nullptr;
  return shortcut;
}

}  // namespace orv

#include "shortcut_kglobalaccel.moc"
