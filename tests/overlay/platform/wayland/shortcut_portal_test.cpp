// Ctrl+Alt+P through the GlobalShortcuts portal, against a stand-in portal on a
// private session bus (dbus-run-session): what a desktop that binds it, one
// that binds nothing and a user who cancels each make of the route.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <functional>
#include <mutex>

#include "overlay/platform/wayland/portal_shortcut_entry.h"
#include "overlay/platform/wayland/shortcut_routes.h"
#include "tests/support/spin_until.h"

namespace orv::testing {
namespace {

const QString PORTAL = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PATH = QStringLiteral("/org/freedesktop/portal/desktop");
const QString SHORTCUTS = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// What the desktop does with a BindShortcuts.
enum class Desktop { binds, binds_nothing, cancels };

// The portal's side, on a bus connection and a thread of its own (so that it
// answers while the program waits on a call): the requests as
// xdg-desktop-portal answers them, a Response signal on the request's path.
class StandInPortal final : public QDBusVirtualObject {
 public:
  explicit StandInPortal(Desktop desktop) : desktop_(desktop) {
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        this,
        [this] {
          bus_ = std::make_unique<QDBusConnection>(
              QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal")));
          bus_->registerVirtualObject(PATH, this, QDBusConnection::SubPath);
          bus_->registerService(PORTAL);
        },
        Qt::BlockingQueuedConnection);
  }
  ~StandInPortal() override {
    QMetaObject::invokeMethod(
        this,
        [this] {
          bus_->unregisterService(PORTAL);
          bus_->unregisterObject(PATH, QDBusConnection::UnregisterTree);
          bus_.reset();
          QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }

  QString introspect(const QString&) const override { return QString(); }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back(m.member());
    if (m.member() == QLatin1String("Get")) {
      connection.send(m.createReply(QVariant::fromValue(QDBusVariant(2u))));
    } else if (m.member() == QLatin1String("CreateSession")) {
      const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().value(0));
      session_ = PATH + QStringLiteral("/session/x/") +
                 options.value(QStringLiteral("session_handle_token")).toString();
      answer(m, connection, 0, {{QStringLiteral("session_handle"), session_}});
    } else if (m.member() == QLatin1String("BindShortcuts")) {
      const QDBusArgument list = m.arguments().value(1).value<QDBusArgument>();
      list.beginArray();
      while (!list.atEnd()) {
        PortalShortcutEntry asked;
        list >> asked;
        asked_[asked.id] = asked.properties.value(QStringLiteral("preferred_trigger")).toString();
      }
      list.endArray();
      if (desktop_ == Desktop::cancels) {
        answer(m, connection, 1, {});
      } else {
        answer(m, connection, 0, {{QStringLiteral("shortcuts"), bound_list()}});
      }
    } else if (m.member() == QLatin1String("Close")) {
      closed_ = m.path();
      connection.send(m.createReply());
    } else {
      return false;
    }
    return true;
  }

  // The desktop says a shortcut of `session` was pressed.
  void activate(const QString& session, const QString& id) {
    QMetaObject::invokeMethod(
        this,
        [this, session, id] {
          QDBusMessage s = QDBusMessage::createSignal(PATH, SHORTCUTS, QStringLiteral("Activated"));
          s << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1234)
            << QVariantMap();
          bus_->send(s);
        },
        Qt::BlockingQueuedConnection);
  }

  QString session() {
    std::lock_guard<std::mutex> hold(lock_);
    return session_;
  }
  QString closed() {
    std::lock_guard<std::mutex> hold(lock_);
    return closed_;
  }
  QMap<QString, QString> asked() {
    std::lock_guard<std::mutex> hold(lock_);
    return asked_;
  }
  QStringList calls() {
    std::lock_guard<std::mutex> hold(lock_);
    return calls_;
  }

 private:
  // The Response of the request `m` made, on the path the program named.
  void answer(const QDBusMessage& m, const QDBusConnection& connection, uint response,
              const QVariantMap& results) {
    const QVariantMap options = qdbus_cast<QVariantMap>(m.arguments().last());
    QString sender = m.service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString request = PATH + QStringLiteral("/request/") + sender + QLatin1Char('/') +
                            options.value(QStringLiteral("handle_token")).toString();
    connection.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QDBusMessage s = QDBusMessage::createSignal(
        request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    s << response << results;
    connection.send(s);
  }

  // a(sa{sv}): each shortcut asked for, with the trigger the desktop gave it,
  // or none.
  QVariant bound_list() {
    QList<PortalShortcutEntry> bound;
    if (desktop_ == Desktop::binds)
      for (auto it = asked_.cbegin(); it != asked_.cend(); ++it)
        bound.push_back(
            {it.key(), {{QStringLiteral("trigger_description"), QStringLiteral("Ctrl+Alt+P")}}});
    return QVariant::fromValue(bound);
  }

  const Desktop desktop_;
  QThread thread_;
  std::unique_ptr<QDBusConnection> bus_;
  std::mutex lock_;
  QStringList calls_;
  QString session_, closed_;
  QMap<QString, QString> asked_;  // id: preferred trigger
};

TEST(PortalShortcutTest, WhatEachDesktopMakesOfIt) {
  static const struct {
    const char* name;
    Desktop desktop;
    bool heard;
  } cases[] = {
      {"binds it", Desktop::binds, true},
      {"binds nothing", Desktop::binds_nothing, false},
      {"the user cancels", Desktop::cancels, false},
  };
  for (const auto& c : cases) {
    StandInPortal portal(c.desktop);
    int presses = 0;
    std::unique_ptr<DesktopShortcut> shortcut = bind_portal_shortcut([&] { ++presses; });
    ASSERT_TRUE(shortcut) << c.name;
    ASSERT_TRUE(spin_until([&] { return portal.calls().contains("BindShortcuts"); })) << c.name;
    EXPECT_EQ(portal.asked().value("patrol"), "CTRL+ALT+p") << c.name;
    // Its answer heard (the session closed where nothing came of it).
    if (!c.heard) {
      EXPECT_TRUE(spin_until([&] { return !portal.closed().isEmpty(); })) << c.name;
    }
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    portal.activate(portal.session(), "patrol");
    portal.activate(portal.session(), "another");
    portal.activate("/org/freedesktop/portal/desktop/session/x/other", "patrol");
    if (c.heard) {
      EXPECT_TRUE(spin_until([&] { return presses > 0; })) << c.name;
    }
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(presses, c.heard ? 1 : 0) << c.name;
    if (c.heard) {
      shortcut.reset();
      EXPECT_TRUE(spin_until([&] { return portal.closed() == portal.session(); }))
          << c.name << ": the session outlived the program";
    }
  }
}

TEST(PortalShortcutTest, NoneWhereNoPortalRuns) {
  EXPECT_FALSE(bind_portal_shortcut([] {}));
}

}  // namespace
}  // namespace orv::testing
