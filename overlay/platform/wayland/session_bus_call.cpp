#include "overlay/platform/wayland/session_bus_call.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace orv {

namespace {

constexpr int CALL_MS = 2000;

}  // namespace

bool session_bus_call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& args, QVariant* answer) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(args);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, CALL_MS);
  if (reply.type() != QDBusMessage::ReplyMessage) return false;
  if (answer) *answer = reply.arguments().value(0);
  return true;
}

}  // namespace orv
