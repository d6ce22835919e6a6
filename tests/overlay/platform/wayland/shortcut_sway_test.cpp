// Ctrl+Alt+P bound through a real sway (headless, tests/support/on_sway.sh),
// struck with wtype's virtual keyboard as a remote desktop strikes it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <functional>

#include "overlay/platform/wayland/i3_ipc.h"
#include "overlay/platform/wayland/shortcut_routes.h"
#include "tests/support/spin_until.h"

namespace orv::testing {
namespace {

const QString MARKER = QStringLiteral("nop orvalune-watcher patrol");
const QString SENTINEL = QStringLiteral("nop orv-test sentinel");

// The test's own line to sway: its commands, and every binding sway runs.
class Sway {
 public:
  Sway() {
    for (QLocalSocket* s : {&commands, &events}) {
      s->connectToServer(qEnvironmentVariable("SWAYSOCK"));
      EXPECT_TRUE(s->waitForConnected(1000));
    }
    events.write(i3_ipc::message(i3_ipc::SUBSCRIBE, R"(["binding"])"));
    QObject::connect(&events, &QLocalSocket::readyRead, [this] {
      reader.feed(events.readAll());
      while (std::optional<i3_ipc::Frame> f = reader.next())
        if (f->type == i3_ipc::BINDING_EVENT)
          ran.push_back(QJsonDocument::fromJson(f->payload)
                            .object()[QStringLiteral("binding")]
                            .toObject()[QStringLiteral("command")]
                            .toString());
    });
    run("bindsym Ctrl+Alt+o " + SENTINEL);
  }

  void run(const QString& command) {
    commands.write(i3_ipc::message(i3_ipc::RUN_COMMAND, command.toUtf8()));
    commands.waitForBytesWritten(1000);
    I3IpcReader replies;
    ASSERT_TRUE(spin_until([&] {
      replies.feed(commands.readAll());
      return replies.next().has_value();
    })) << command.toStdString();
  }

  // Ctrl+Alt+P, then the sentinel chord: once sway has run the sentinel it
  // has handled the chord before it, and sent its events.
  void chord() {
    ran.clear();
    const int status = QProcess::execute(
        QStringLiteral("wtype"),
        {"-M", "ctrl", "-M", "alt", "-P", "p", "-p", "p", "-m", "alt", "-m", "ctrl",
         "-M", "ctrl", "-M", "alt", "-P", "o", "-p", "o", "-m", "alt", "-m", "ctrl"});
    ASSERT_EQ(status, 0) << "wtype";
    ASSERT_TRUE(spin_until([&] { return ran.contains(SENTINEL); })) << "sway ran no sentinel";
    // The copies' own sockets had the chord's event before the sentinel's.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  bool bound() const { return ran.contains(MARKER); }

  QLocalSocket commands, events;
  I3IpcReader reader;
  QStringList ran;  // the commands of the bindings run since the last chord
};

// A copy of the program: its binding, and how often it heard the chord.
struct Copy {
  Copy() : shortcut(bind_sway_shortcut([this] { ++presses; })) {}
  int presses = 0;
  std::unique_ptr<DesktopShortcut> shortcut;
};

TEST(SwayShortcutTest, EachChordTogglesOnceAndAReloadKeepsIt) {
  Sway sway;
  Copy copy;
  ASSERT_TRUE(copy.shortcut);
  sway.chord();
  EXPECT_EQ(copy.presses, 1);
  sway.chord();
  EXPECT_EQ(copy.presses, 2);
  // sway's own config replaces every binding made since.
  sway.run(QStringLiteral("reload"));
  sway.run("bindsym Ctrl+Alt+o " + SENTINEL);
  sway.chord();
  EXPECT_EQ(copy.presses, 3) << "the chord was lost with the reload";
}

TEST(SwayShortcutTest, TwoCopiesShareTheBindingUntilTheLastGoes) {
  static const struct {
    const char* name;
    bool first_goes_first;
  } cases[] = {{"the first started goes first", true}, {"the last started goes first", false}};
  for (const auto& c : cases) {
    Sway sway;
    auto first = std::make_unique<Copy>();
    auto second = std::make_unique<Copy>();
    ASSERT_TRUE(first->shortcut && second->shortcut) << c.name;
    sway.chord();
    EXPECT_EQ(first->presses, 1) << c.name;
    EXPECT_EQ(second->presses, 1) << c.name;
    std::unique_ptr<Copy>& going = c.first_goes_first ? first : second;
    std::unique_ptr<Copy>& staying = c.first_goes_first ? second : first;
    going.reset();
    sway.chord();
    EXPECT_EQ(staying->presses, 2) << c.name << ": the copy that stays lost the chord";
    staying.reset();
    sway.chord();
    EXPECT_FALSE(sway.bound()) << c.name << ": the binding outlived the last copy";
  }
}

TEST(SwayShortcutTest, ABindingLeftByACrashedRunIsTakenOverAndRemoved) {
  Sway sway;
  // What a copy that crashed leaves: the binding, and no lock held.
  sway.run("bindsym --no-repeat Ctrl+Alt+p " + MARKER);
  {
    Copy copy;
    ASSERT_TRUE(copy.shortcut);
    sway.chord();
    EXPECT_EQ(copy.presses, 1);
  }
  sway.chord();
  EXPECT_FALSE(sway.bound());
}

TEST(SwayShortcutTest, NoneWithoutSway) {
  const QByteArray swaysock = qgetenv("SWAYSOCK");
  for (const char* other : {"", "/nonexistent/sway-ipc.sock"}) {
    qputenv("SWAYSOCK", other);
    EXPECT_FALSE(bind_sway_shortcut([] {})) << other;
  }
  qputenv("SWAYSOCK", swaysock);
}

}  // namespace
}  // namespace orv::testing
