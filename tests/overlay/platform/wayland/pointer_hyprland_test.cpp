// Hyprland's pointer against a stand-in for its request socket (Hyprland is not
// packaged here): one connection per request, the request "cursorpos"
// answered "X, Y" and the connection closed, as Hyprland's hyprctl does.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <functional>
#include <mutex>

#include "overlay/platform/wayland/pointer_routes.h"
#include "tests/support/spin_until.h"
#include "tests/support/temp_dir.h"

namespace orv::testing {
namespace {

// On a thread of its own, so that it answers while the source waits (pos()).
class StandIn {
 public:
  explicit StandIn(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    home.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(
        &home, [this, path] { listen(path); }, Qt::BlockingQueuedConnection);
  }
  ~StandIn() {
    QMetaObject::invokeMethod(
        &home, [this] { server.reset(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
  }

  void set_reply(const QByteArray& r) {
    std::lock_guard<std::mutex> hold(lock);
    reply = r;
  }
  void set_answering(bool a) {
    std::lock_guard<std::mutex> hold(lock);
    answering = a;
  }
  std::vector<QByteArray> requests() {
    std::lock_guard<std::mutex> hold(lock);
    return got;
  }

 private:
  void listen(const QString& path) {
    server = std::make_unique<QLocalServer>();
    server->listen(path);
    QObject::connect(server.get(), &QLocalServer::newConnection, [this] {
      while (QLocalSocket* s = server->nextPendingConnection()) {
        QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
          std::lock_guard<std::mutex> hold(lock);
          got.push_back(s->readAll());
          if (!answering) return;  // a Hyprland too busy to answer
          s->write(reply);
          s->disconnectFromServer();
        });
        QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }

  QThread thread;
  QObject home;  // lives on `thread`
  std::unique_ptr<QLocalServer> server;
  std::mutex lock;
  std::vector<QByteArray> got;
  QByteArray reply = "0, 0";
  bool answering = true;
};

class HyprlandPointerTest : public ::testing::Test {
 protected:
  HyprlandPointerTest() {
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.str()));
    qputenv("HYPRLAND_INSTANCE_SIGNATURE", SIGNATURE);
  }
  ~HyprlandPointerTest() override {
    qunsetenv("HYPRLAND_INSTANCE_SIGNATURE");
    qunsetenv("XDG_RUNTIME_DIR");
  }
  QString socket_in(const QString& dir) const {
    return dir + QStringLiteral("/hypr/") + SIGNATURE + QStringLiteral("/.socket.sock");
  }
  QString runtime_socket() const { return socket_in(QString::fromStdString(runtime.str())); }

  // The answer to a request sent from now on: a sample sends a request only
  // once the one before it has been answered, so the answer to the first sent
  // from now on is in once the stand-in got a second.
  QPoint answered(PointerSource& source, StandIn& hypr) {
    const size_t before = hypr.requests().size();
    EXPECT_TRUE(spin_until([&] {
      source.sample();
      return hypr.requests().size() > before + 1;
    }));
    return source.sample();
  }

  static constexpr const char* SIGNATURE = "v0.35.0_1700000000_orvtest";
  TempDir runtime;
};

TEST_F(HyprlandPointerTest, TakesTheAnswerOfEachShape) {
  static const struct {
    const char* reply;
    QPoint want;
  } cases[] = {
      {"640, 400", {640, 400}},
      {"-1920, 35", {-1920, 35}},  // a screen left of the first one
      {"12, 7\n", {12, 7}},
      {"0, 0", {0, 0}},
  };
  StandIn hypr(runtime_socket());
  const std::unique_ptr<PointerSource> source = make_hyprland_pointer_source();
  ASSERT_TRUE(source);
  for (const auto& c : cases) {
    hypr.set_reply(c.reply);
    EXPECT_EQ(answered(*source, hypr), c.want) << c.reply;
    EXPECT_TRUE(source->knows()) << c.reply;
    hypr.set_reply("100, 100");
    EXPECT_EQ(source->pos(), QPoint(100, 100)) << "pos() after " << c.reply;
  }
  for (const QByteArray& r : hypr.requests()) EXPECT_EQ(r, "cursorpos");
}

TEST_F(HyprlandPointerTest, AnAnswerOfAnotherShapeLeavesTheLastPlace) {
  StandIn hypr(runtime_socket());
  const std::unique_ptr<PointerSource> source = make_hyprland_pointer_source();
  ASSERT_TRUE(source);
  hypr.set_reply("300, 200");
  ASSERT_EQ(answered(*source, hypr), QPoint(300, 200));
  for (const char* reply : {"unknown request", "", "300 200", "1.5, 2", "{\"x\": 1, \"y\": 2}"}) {
    hypr.set_reply(reply);
    EXPECT_EQ(answered(*source, hypr), QPoint(300, 200)) << reply;
  }
}

TEST_F(HyprlandPointerTest, ASampleNeverWaitsForALateAnswer) {
  StandIn hypr(runtime_socket());
  const std::unique_ptr<PointerSource> source = make_hyprland_pointer_source();
  ASSERT_TRUE(source);
  hypr.set_reply("50, 60");
  ASSERT_EQ(answered(*source, hypr), QPoint(50, 60));
  hypr.set_answering(false);
  const size_t before = hypr.requests().size();
  ASSERT_TRUE(spin_until([&] {
    source->sample();
    return hypr.requests().size() > before;
  }));
  // The request out is unanswered: each sample gives the last place without
  // sending a second one.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(source->sample(), QPoint(50, 60));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_EQ(hypr.requests().size(), before + 1);
  // Unanswered for longer than a few samples, the place is no longer known.
  QThread::msleep(150);
  source->sample();
  EXPECT_FALSE(source->knows());
}

TEST_F(HyprlandPointerTest, AGoneHyprlandLeavesThePointerUnknown) {
  auto hypr = std::make_unique<StandIn>(runtime_socket());
  const std::unique_ptr<PointerSource> source = make_hyprland_pointer_source();
  ASSERT_TRUE(source);
  hypr->set_reply("10, 20");
  ASSERT_EQ(answered(*source, *hypr), QPoint(10, 20));
  hypr.reset();
  QThread::msleep(150);
  for (int i = 0; i < 5; ++i) {
    source->sample();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_FALSE(source->knows());
  EXPECT_EQ(source->sample(), QPoint(10, 20));
}

TEST_F(HyprlandPointerTest, FindsTheSocketWhereHyprlandKeepsIt) {
  EXPECT_FALSE(make_hyprland_pointer_source()) << "no socket";
  {
    // Hyprland before 0.40 kept it in /tmp.
    const QString old = socket_in(QStringLiteral("/tmp"));
    {
      StandIn hypr(old);
      EXPECT_TRUE(make_hyprland_pointer_source()) << old.toStdString();
    }
    QDir(QFileInfo(old).path()).removeRecursively();
  }
  StandIn hypr(runtime_socket());
  EXPECT_TRUE(make_hyprland_pointer_source());
  qunsetenv("HYPRLAND_INSTANCE_SIGNATURE");
  EXPECT_FALSE(make_hyprland_pointer_source()) << "not a Hyprland session";
}

}  // namespace
}  // namespace orv::testing
