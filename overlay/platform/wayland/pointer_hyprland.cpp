#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <chrono>
#include <optional>

#include "overlay/platform/wayland/pointer_routes.h"

namespace orv {

namespace {

using Clock = std::chrono::steady_clock;

// Hyprland's request socket: one connection per request, answered and closed
// by Hyprland. `cursorpos` is answered "X, Y", the pointer in Hyprland's
// layout, which is the logical coordinates Qt gives the screens.
const QByteArray REQUEST = "cursorpos";

std::optional<QPoint> parse(const QByteArray& reply) {
  static const QRegularExpression form(QStringLiteral(R"(^\s*(-?\d+)\s*,\s*(-?\d+)\s*$)"));
  const QRegularExpressionMatch m = form.match(QString::fromLatin1(reply));
  if (!m.hasMatch()) return std::nullopt;
  return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
}

// Each sample sends the request and shows the answer to the one before it,
// which came long before: a sample never waits for Hyprland, and while an
// answer is late no second request goes out.
class HyprlandPointer final : public PointerSource {
 public:
  explicit HyprlandPointer(QString path) : path_(std::move(path)) {}

  QPoint pos() override {
    const Clock::time_point asked_at = Clock::now();
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (socket.waitForConnected(WAIT_MS) && socket.write(REQUEST) == REQUEST.size()) {
      QByteArray reply;
      while (socket.waitForReadyRead(WAIT_MS)) reply += socket.readAll();
      take(reply, asked_at);
    }
    return last_;
  }

  QPoint sample() override {
    if (!asking_) ask();
    return last_;
  }

  bool knows() const override { return Clock::now() - answer_asked_at_ <= MAX_AGE; }

 private:
  // Waited for only by pos() (a switch back on, the patrol turned off).
  static constexpr int WAIT_MS = 100;
  // Asked longer ago than a few samples, an answer no longer tells where the
  // pointer is (Hyprland is gone or too busy to answer).
  static constexpr std::chrono::milliseconds MAX_AGE{100};

  void ask() {
    asking_ = std::make_unique<QLocalSocket>();
    asked_at_ = Clock::now();
    QLocalSocket* s = asking_.get();
    QObject::connect(s, &QLocalSocket::connected, s, [s] { s->write(REQUEST); });
    QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] { reply_ += s->readAll(); });
    QObject::connect(s, &QLocalSocket::disconnected, s, [this] { done(); });
    QObject::connect(s, &QLocalSocket::errorOccurred, s, [this](QLocalSocket::LocalSocketError e) {
      if (e != QLocalSocket::PeerClosedError) done();
    });
    s->connectToServer(path_);
  }

  // The answer is whole once Hyprland closed the connection.
  void done() {
    if (!asking_) return;
    take(reply_, asked_at_);
    reply_.clear();
    asking_.release()->deleteLater();
  }

  void take(const QByteArray& reply, Clock::time_point asked_at) {
    if (const std::optional<QPoint> p = parse(reply)) {
      last_ = *p;
      answer_asked_at_ = asked_at;
    }
  }

  const QString path_;
  std::unique_ptr<QLocalSocket> asking_;  // the request out, if any
  Clock::time_point asked_at_;            // when it was sent
  QByteArray reply_;
  QPoint last_;                        // the last answer,
  Clock::time_point answer_asked_at_;  // and when its request was sent
};

}  // namespace

std::unique_ptr<PointerSource> make_hyprland_pointer_source() {
  const QString signature = qEnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE");
  if (signature.isEmpty()) return nullptr;
  // Where Hyprland keeps its sockets since 0.40, and before.
  for (const QString& dir : {qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/hypr"),
                             QStringLiteral("/tmp/hypr")}) {
    const QString path = dir + QLatin1Char('/') + signature + QStringLiteral("/.socket.sock");
    if (!dir.startsWith(QLatin1Char('/')) || !QFileInfo::exists(path)) continue;
    return std::make_unique<HyprlandPointer>(path);
  }
  return nullptr;
}

}  // namespace orv
