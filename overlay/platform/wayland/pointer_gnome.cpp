#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QTimer>
#include <string>
#include <vector>

#include "core/event_log.h"
#include "overlay/platform/desktop_notice.h"
#include "overlay/platform/wayland/gnome_extension.h"
#include "overlay/platform/wayland/gnome_extension_setting.h"
#include "overlay/platform/wayland/pointer_routes.h"
#include "overlay/platform/x11/qt_from_x.h"

namespace orv {

namespace {

// How long the shell may take to load the extension once the setting names it
// before the program says it cannot follow: a shell that knows the extension
// loads it within a frame or two.
constexpr int LOAD_GRACE_MS = 3000;

// The pointer as the project's shell extension reports it: it sends each new
// place (at most one per 8 ms) to this copy of the program, which keeps the
// latest; a sample reads it without asking anyone. The shell's coordinates
// are its stage's, which are XWayland's root window's too, the program's own
// where it draws through XWayland.
//
// Until the shell has the extension loaded (a login after it was installed),
// the pointer is as unknown as on sway: the source the program has there
// serves (or, where there is none, Qt's, never taken for known), and the
// program says so once.
class GnomePointer final : public QObject, public PointerSource {
  Q_OBJECT

 public:
  explicit GnomePointer(std::unique_ptr<PointerSource> unseen)
      : unseen_(std::move(unseen)),
        unloaded_(unseen_ ? *unseen_ : *(qt_ = make_qt_pointer_source())),
        bus_(QDBusConnection::sessionBus()) {
    watch_.setConnection(bus_);
    watch_.addWatchedService(GNOME_EXTENSION_SERVICE);
    connect(&watch_, &QDBusServiceWatcher::serviceRegistered, this, &GnomePointer::follow);
    connect(&watch_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { known_ = false; });
    bus_.connect(GNOME_EXTENSION_SERVICE, GNOME_EXTENSION_PATH, GNOME_EXTENSION_INTERFACE,
                 "PointerMoved", this, SLOT(moved(int, int)));
    if (bus_.interface()->isServiceRegistered(GNOME_EXTENSION_SERVICE)) {
      follow();
      return;
    }
    turn_on();
  }

  QPoint pos() override { return known_ ? qt_from_x(at_) : unloaded_.pos(); }
  QPoint sample() override { return known_ ? qt_from_x(at_) : unloaded_.sample(); }
  bool knows() const override { return known_ || (unseen_ && unseen_->knows()); }

 private slots:
  void moved(int x, int y) {
    at_ = QPoint(x, y);
    known_ = true;
  }

 private:
  void follow() {
    bus_.asyncCall(gnome_extension_call("Follow"));
    // Where it is before it first moves.
    auto* answer =
        new QDBusPendingCallWatcher(bus_.asyncCall(gnome_extension_call("GetPointer")), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
      const QDBusPendingReply<int, int> r = *w;
      if (r.isValid()) moved(r.argumentAt<0>(), r.argumentAt<1>());
      w->deleteLater();
    });
    DesktopNotice::get().set(QString());
  }

  void turn_on() {
    std::vector<std::string> uuids;
    for (const QString& uuid : gnome_extension_uuids()) uuids.push_back(uuid.toStdString());
    const ExtensionSetting setting = turn_on_gnome_extensions(uuids);
    QString notice;
    if (!gnome_extension_installed())
      notice = QStringLiteral(
                   "GNOME Shell extension %1 is not installed: the orb cannot follow "
                   "the pointer here and patrols")
                   .arg(gnome_extension_uuids().first());
    else if (setting == ExtensionSetting::no_setting)
      notice = QStringLiteral(
          "GNOME Shell's settings were not found: the orb cannot follow "
          "the pointer here and patrols");
    else
      notice = QStringLiteral(
                   "GNOME Shell extension %1 is on and starts at the next login: "
                   "until then the orb cannot follow the pointer and patrols")
                   .arg(gnome_extension_uuids().first());
    // Said only if the shell does not load it at once (it knew it already).
    QTimer::singleShot(LOAD_GRACE_MS, this, [this, notice] {
      if (known_ || said_) return;
      said_ = true;
      log(notice.toStdString());
      DesktopNotice::get().set(notice);
    });
  }

  const std::unique_ptr<PointerSource> unseen_;
  std::unique_ptr<PointerSource> qt_;
  PointerSource& unloaded_;
  QDBusConnection bus_;
  QDBusServiceWatcher watch_;
  QPoint at_;
  bool known_ = false;
  bool said_ = false;
};

}  // namespace

std::unique_ptr<PointerSource> make_gnome_pointer_source() {
  if (!gnome_session()) return nullptr;
  return std::make_unique<GnomePointer>(make_unseen_pointer_source());
}

}  // namespace orv

#include "pointer_gnome.moc"
