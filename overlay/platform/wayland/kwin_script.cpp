#include "overlay/platform/wayland/kwin_script.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace orv {

namespace {

const QString KWIN = QStringLiteral("org.kde.KWin");
const QString SCRIPTING_PATH = QStringLiteral("/Scripting");
const QString SCRIPTING = QStringLiteral("org.kde.kwin.Scripting");
// KWin answers at once; a KWin that hangs must not hold the program up long.
constexpr int CALL_MS = 2000;

bool call_kwin(const QString& path, const QString& interface, const QString& method,
               const QVariantList& args, QVariant* answer = nullptr) {
  QDBusMessage call = QDBusMessage::createMethodCall(KWIN, path, interface, method);
  call.setArguments(args);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, CALL_MS);
  if (reply.type() != QDBusMessage::ReplyMessage) return false;
  if (answer) *answer = reply.arguments().value(0);
  return true;
}

void unload(const QString& plugin) {
  call_kwin(SCRIPTING_PATH, SCRIPTING, QStringLiteral("unloadScript"), {plugin});
}

// Where the scripts' texts are kept while KWin has them; each file's name is
// its plugin's. The session's runtime folder goes with the session.
QString scripts_dir() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
         QStringLiteral("/orvalune-watcher");
}

// A copy's part of its plugin names: its unique name on the session bus
// (":1.42" as "1_42"), which the bus never gives twice, so two copies running
// at once never share a plugin, and a plugin whose copy has left the bus is a
// leftover.
QString copy_tag(QString unique_name) {
  return unique_name.remove(QLatin1Char(':')).replace(QLatin1Char('.'), QLatin1Char('_'));
}
QString unique_name_of(QString tag) {
  return QLatin1Char(':') + tag.replace(QLatin1Char('_'), QLatin1Char('.'));
}

void unload_leftovers(const QString& kind) {
  QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  const QString prefix = kind + QLatin1Char('-');
  const QDir dir(scripts_dir());
  for (const QFileInfo& file : dir.entryInfoList({prefix + QStringLiteral("*.js")}, QDir::Files)) {
    const QString plugin = file.completeBaseName();
    if (bus->isServiceRegistered(unique_name_of(plugin.mid(prefix.size())))) continue;
    unload(plugin);
    QFile::remove(file.filePath());
  }
}

}  // namespace

std::unique_ptr<KWinScript> KWinScript::load(const QString& kind, const QString& text) {
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(KWIN)) return nullptr;
  unload_leftovers(kind);

  const QString dir = scripts_dir();
  const QString plugin = kind + QLatin1Char('-') + copy_tag(bus.baseService());
  const QString path = dir + QLatin1Char('/') + plugin + QStringLiteral(".js");
  QSaveFile file(path);
  if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 ||
      !file.commit())
    return nullptr;
  // From here on the destructor takes it out of KWin again, whatever fails.
  std::unique_ptr<KWinScript> script(new KWinScript(plugin, path));

  QVariant id;
  if (!call_kwin(SCRIPTING_PATH, SCRIPTING, QStringLiteral("loadScript"), {path, plugin}, &id) ||
      id.toInt() < 0)
    return nullptr;
  // The script's own object: /Scripting/Script<id> on KWin 6, /<id> before.
  const QString n = QString::number(id.toInt());
  for (const QString& at :
       QStringList{QStringLiteral("/Scripting/Script") + n, QLatin1Char('/') + n})
    if (call_kwin(at, QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"), {}))
      return script;
  return nullptr;
}

KWinScript::~KWinScript() {
  unload(plugin_);
  QFile::remove(file_);
}

}  // namespace orv
