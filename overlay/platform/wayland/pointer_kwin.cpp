#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include "overlay/platform/wayland/kwin_pointer_script.h"
#include "overlay/platform/wayland/kwin_script.h"
#include "overlay/platform/wayland/pointer_routes.h"
#include "overlay/platform/x11/qt_from_x.h"

namespace orv {

namespace {

// The pointer as the program's KWin script sends it. Only the newest position
// is kept. The script sends the next one only once its call is answered, and
// the sample answers it after reading: so while the pointer moves one call
// comes per sample, with where the pointer was at the sample before (as the X
// server's answer asked a sample ahead), however many motion events KWin sees.
class KWinPointer final : public QObject, public PointerSource {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.orvalune.Watcher.Pointer")  // KWIN_POINTER_INTERFACE

 public:
  explicit KWinPointer(QString kwin) : kwin_(std::move(kwin)) {
    late_.setSingleShot(true);
    late_.setInterval(KWIN_POINTER_ANSWER_BY_MS);
    connect(&late_, &QTimer::timeout, this, [this] { answer(); });
  }

  ~KWinPointer() override {
    script.reset();  // no more calls
    answer();
    QDBusConnection::sessionBus().unregisterObject(QLatin1String(KWIN_POINTER_PATH));
  }

  QPoint pos() override { return now(); }

  QPoint sample() override {
    const QPoint p = now();
    answer();
    return p;
  }

  // Not before the script's first call.
  bool knows() const override { return seen_; }

  std::unique_ptr<KWinScript> script;

 public Q_SLOTS:
  Q_SCRIPTABLE void Moved(int x, int y, const QDBusMessage& call) { take(QPoint(x, y), call); }
  // A KWin whose cursorPos is a QPointF sends reals.
  Q_SCRIPTABLE void Moved(double x, double y, const QDBusMessage& call) {
    take(QPointF(x, y).toPoint(), call);
  }

 private:
  void take(QPoint p, const QDBusMessage& call) {
    // Anyone on the session bus may call; only KWin says where the pointer is.
    if (call.service() != kwin_) return;
    latest_ = p;
    seen_ = true;
    // A call still unanswered is one the script has stopped waiting for.
    answer();
    call.setDelayedReply(true);
    unanswered_ = call;
    late_.start();
  }

  void answer() {
    if (unanswered_.type() != QDBusMessage::MethodCallMessage) return;
    QDBusConnection::sessionBus().send(unanswered_.createReply());
    unanswered_ = QDBusMessage();
    late_.stop();
  }

  // KWin's logical coordinates are the Wayland ones Qt's wayland platform
  // uses; on XWayland they are the X server's pixels.
  QPoint now() const {
    if (!seen_) return QCursor::pos();
    return QGuiApplication::platformName() == QLatin1String("xcb") ? qt_from_x(latest_) : latest_;
  }

  const QString kwin_;  // KWin's unique name on the session bus
  QPoint latest_;
  bool seen_ = false;
  QDBusMessage unanswered_;
  QTimer late_;  // answers where no sample comes
};

}  // namespace

std::unique_ptr<PointerSource> make_kwin_pointer_source() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return nullptr;
  const QString kwin = bus.interface()->serviceOwner(QStringLiteral("org.kde.KWin"));
  if (kwin.isEmpty()) return nullptr;
  auto source = std::make_unique<KWinPointer>(kwin);
  if (!bus.registerObject(QLatin1String(KWIN_POINTER_PATH), source.get(),
                          QDBusConnection::ExportScriptableSlots))
    return nullptr;
  source->script =
      KWinScript::load(QStringLiteral("orvalune-pointer"), kwin_pointer_script(bus.baseService()));
  if (!source->script) return nullptr;
  return source;
}

}  // namespace orv

#include "pointer_kwin.moc"
