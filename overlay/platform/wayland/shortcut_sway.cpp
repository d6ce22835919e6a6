#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "overlay/platform/wayland/i3_ipc.h"
#include "overlay/platform/wayland/shortcut_routes.h"

namespace orv {

namespace {

// The command sway runs for the chord: nothing (`nop`), and the binding event
// it sends with it names the command, which is how the program knows its own
// chord among the user's.
const QString MARKER = QStringLiteral("nop orvalune-watcher patrol");
const QByteArray BIND = "bindsym --no-repeat Ctrl+Alt+p " + MARKER.toUtf8();
const QByteArray UNBIND = "unbindsym Ctrl+Alt+p";
// sway answers at once; waited for only at start and at exit.
constexpr int WAIT_MS = 1000;

// Every copy of the program on one sway shares its one binding (the events
// reach them all, as the chord reaches every copy on X11): each holds a shared
// lock on a file named for sway's socket while it runs, and the last to go,
// the only one that can then lock it alone, removes the binding. A copy that
// crashed holds nothing any more; the binding it left is bound again by the
// next copy to start.
class CopiesLock {
 public:
  explicit CopiesLock(const QByteArray& swaysock)
      : fd_(open((swaysock + ".orvalune-watcher.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                 0600)) {
    // Waits while a copy that is going removes the binding.
    if (fd_ >= 0) flock(fd_, LOCK_SH);
  }
  ~CopiesLock() {
    if (fd_ >= 0) close(fd_);
  }
  CopiesLock(const CopiesLock&) = delete;
  CopiesLock& operator=(const CopiesLock&) = delete;

  // Where no lock could be had, every copy is taken for the last.
  bool last() { return fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) == 0; }

 private:
  const int fd_;
};

// One request and its reply, waiting; events that come first are skipped.
std::optional<QByteArray> ask(QLocalSocket& socket, I3IpcReader& reader, uint32_t type,
                              const QByteArray& payload) {
  socket.write(i3_ipc::message(type, payload));
  if (!socket.waitForBytesWritten(WAIT_MS)) return std::nullopt;
  for (;;) {
    while (std::optional<i3_ipc::Frame> frame = reader.next())
      if (frame->type == type) return frame->payload;
    if (reader.broken() || !socket.waitForReadyRead(WAIT_MS)) return std::nullopt;
    reader.feed(socket.readAll());
  }
}

// A command's reply is an array with one result per command, a subscription's
// one result.
bool succeeded(const std::optional<QByteArray>& reply) {
  if (!reply) return false;
  const QJsonDocument doc = QJsonDocument::fromJson(*reply);
  const QJsonObject result = doc.isArray() ? doc.array().first().toObject() : doc.object();
  return result.value(QStringLiteral("success")).toBool();
}

class SwayShortcut final : public QObject, public DesktopShortcut {
 public:
  SwayShortcut(const QByteArray& swaysock, Pressed pressed)
      : copies_(swaysock), pressed_(std::move(pressed)) {
    commands_.connectToServer(QString::fromLocal8Bit(swaysock));
    events_.connectToServer(QString::fromLocal8Bit(swaysock));
    if (!commands_.waitForConnected(WAIT_MS) || !events_.waitForConnected(WAIT_MS)) return;
    if (!succeeded(ask(commands_, command_replies_, i3_ipc::RUN_COMMAND, BIND))) return;
    bound_ = true;
    // "workspace" for the reload: sway's own config replaces the bindings.
    if (!succeeded(ask(events_, events_in_, i3_ipc::SUBSCRIBE, R"(["binding","workspace"])")))
      return;
    subscribed_ = true;
    connect(&events_, &QLocalSocket::readyRead, this, &SwayShortcut::read_events);
    // The replies to a bind after a reload say nothing that needs an answer.
    connect(&commands_, &QLocalSocket::readyRead, this, [this] { commands_.readAll(); });
  }

  ~SwayShortcut() override {
    events_.abort();
    if (bound_ && copies_.last() && commands_.state() == QLocalSocket::ConnectedState) {
      disconnect(&commands_, nullptr, this, nullptr);
      ask(commands_, command_replies_, i3_ipc::RUN_COMMAND, UNBIND);
    }
  }

  bool serves() const { return subscribed_; }

 private:
  void read_events() {
    events_in_.feed(events_.readAll());
    while (std::optional<i3_ipc::Frame> frame = events_in_.next()) {
      const QJsonObject event = QJsonDocument::fromJson(frame->payload).object();
      const QString change = event.value(QStringLiteral("change")).toString();
      if (frame->type == i3_ipc::BINDING_EVENT) {
        const QJsonObject binding = event.value(QStringLiteral("binding")).toObject();
        if (binding.value(QStringLiteral("command")).toString() == MARKER) pressed_();
      } else if (frame->type == i3_ipc::WORKSPACE_EVENT && change == QLatin1String("reload")) {
        commands_.write(i3_ipc::message(i3_ipc::RUN_COMMAND, BIND));
      }
    }
  }

  CopiesLock copies_;
  const Pressed pressed_;
  QLocalSocket commands_;  // bindsym and unbindsym
  QLocalSocket events_;    // the subscription
  I3IpcReader command_replies_;
  I3IpcReader events_in_;
  bool bound_ = false;
  bool subscribed_ = false;
};

}  // namespace

std::unique_ptr<DesktopShortcut> bind_sway_shortcut(Pressed pressed) {
  const QByteArray swaysock = qgetenv("SWAYSOCK");
  if (swaysock.isEmpty()) return nullptr;
  auto shortcut = std::make_unique<SwayShortcut>(swaysock, std::move(pressed));
  if (!shortcut->serves()) return nullptr;
  return shortcut;
}

}  // namespace orv
