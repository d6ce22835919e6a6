#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <algorithm>

#include "overlay/platform/wayland/portal_shortcut_entry.h"
#include "overlay/platform/wayland/shortcut_routes.h"

namespace orv {

namespace {

const QString PORTAL = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PORTAL_PATH = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SHORTCUTS = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString ID = QStringLiteral("patrol");
// The portal asks its desktop, which may first ask the user: only whether it
// offers the shortcuts at all is waited for, at start.
constexpr int CALL_MS = 1000;

QDBusMessage portal_call(const QString& interface, const QString& method,
                         const QVariantList& args) {
  QDBusMessage m = QDBusMessage::createMethodCall(PORTAL, PORTAL_PATH, interface, method);
  m.setArguments(args);
  return m;
}

// The GlobalShortcuts portal of xdg-desktop-portal: a session of the
// program's own, Ctrl+Alt+P asked for as its one shortcut. The desktop binds
// it (or the trigger the user chose) when it answers; where it binds nothing
// (KDE 5.27 for a program not in a sandbox) the session is closed and the
// route stays silent.
class PortalShortcut final : public QObject, public DesktopShortcut {
  Q_OBJECT

 public:
  explicit PortalShortcut(Pressed pressed) : pressed_(std::move(pressed)) {
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    bus_.connect(PORTAL, PORTAL_PATH, SHORTCUTS, QStringLiteral("Activated"), this,
                 SLOT(on_activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    const QString token = next_token();
    ask(QStringLiteral("CreateSession"),
        {QVariantMap{{QStringLiteral("handle_token"), token},
                     {QStringLiteral("session_handle_token"), token}}},
        token);
  }

  ~PortalShortcut() override { close_session(); }

 private Q_SLOTS:
  void on_response(uint response, const QVariantMap& results) {
    bus_.disconnect(PORTAL, request_, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"), this, SLOT(on_response(uint, QVariantMap)));
    if (response != 0) return close_session();  // refused, or the user cancelled
    if (session_.isEmpty()) {
      const QVariant handle = results.value(QStringLiteral("session_handle"));
      session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                      : handle.toString();
      if (session_.isEmpty()) return;
      const QVariantMap properties{
          {QStringLiteral("description"), QStringLiteral("Patrol on/off")},
          {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+p")}};
      const QString token = next_token();
      ask(QStringLiteral("BindShortcuts"),
          {QVariant::fromValue(QDBusObjectPath(session_)),
           QVariant::fromValue(QList<PortalShortcutEntry>{{ID, properties}}), QString(),
           QVariantMap{{QStringLiteral("handle_token"), token}}},
          token);
      return;
    }
    const auto bound = qdbus_cast<QList<PortalShortcutEntry>>(
        results.value(QStringLiteral("shortcuts")).value<QDBusArgument>());
    bound_ = std::any_of(bound.begin(), bound.end(),
                         [](const PortalShortcutEntry& s) { return s.id == ID; });
    if (!bound_) close_session();
  }

  void on_activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                    const QVariantMap&) {
    if (bound_ && session.path() == session_ && id == ID) pressed_();
  }

 private:
  // Requests are answered by a Response signal on a path the program names
  // itself, listened to before the call goes, so no answer comes unheard.
  void ask(const QString& method, const QVariantList& args, const QString& token) {
    QString sender = bus_.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    request_ = PORTAL_PATH + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    bus_.connect(PORTAL, request_, QStringLiteral("org.freedesktop.portal.Request"),
                 QStringLiteral("Response"), this, SLOT(on_response(uint, QVariantMap)));
    bus_.call(portal_call(SHORTCUTS, method, args), QDBus::NoBlock);
  }

  QString next_token() { return QStringLiteral("orvalune_%1").arg(++tokens_); }

  void close_session() {
    bound_ = false;
    if (session_.isEmpty()) return;
    bus_.call(QDBusMessage::createMethodCall(PORTAL, session_,
                                             QStringLiteral("org.freedesktop.portal.Session"),
                                             QStringLiteral("Close")),
              QDBus::NoBlock);
    session_.clear();
  }

  const Pressed pressed_;
  QDBusConnection bus_ = QDBusConnection::sessionBus();
  QString request_;  // the path of the answer awaited
  QString session_;
  bool bound_ = false;
  int tokens_ = 0;
};

}  // namespace

std::unique_ptr<DesktopShortcut> bind_portal_shortcut(Pressed pressed) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return nullptr;
  // None where no portal runs or it has no GlobalShortcuts.
  const QDBusMessage version =
      bus.call(portal_call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                           {SHORTCUTS, QStringLiteral("version")}),
               QDBus::Block, CALL_MS);
  if (version.type() != QDBusMessage::ReplyMessage) return nullptr;
  return std::make_unique<PortalShortcut>(std::move(pressed));
}

}  // namespace orv

#include "shortcut_portal.moc"
