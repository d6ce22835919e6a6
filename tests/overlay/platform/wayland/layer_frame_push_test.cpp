// The layer's frames on a real compositor (headless sway,
// tests/support/on_sway.sh, Qt's wayland platform with the program's shell
// integration), read back from the output with grim: each frame shows the
// companion's pixels where they are now and nothing where they were, after a
// step, a jump across the output and a box that grew.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "overlay/platform/overlay_window.h"
#include "overlay/platform/wayland/layer_frame_push.h"
#include "tests/support/spin_until.h"

namespace orv::testing {
namespace {

const QColor ORB(255, 160, 0);

// The output as sway shows it.
QImage output() {
  QTemporaryDir dir;
  const QString png = dir.filePath(QStringLiteral("shot.png"));
  EXPECT_EQ(QProcess::execute(QStringLiteral("grim"), {png}), 0);
  return QImage(png);
}

// A layer over the output whose frames are one opaque box.
class Layer {
 public:
  Layer() {
    QScreen* screen = QGuiApplication::primaryScreen();
    make_overlay_window(window, screen, screen->geometry());
    push = make_layer_frame_push(window, [this](QPainter& p) { p.fillRect(box, ORB); });
    window.show();
  }

  // Shows the box at `at`, repainting where it was and where it is, as the
  // companion's frames do, until the output shows it there (a frame that
  // met no free buffer, or came before the surface was configured, waits
  // for the next).
  QImage show(const QRect& at) {
    RepaintBoxes r;
    r.add(box);
    r.add(at);
    box = at;
    QImage shot;
    spin_until([&] {
      push->push(r);
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      shot = output();
      return shot.pixelColor(at.center()) == ORB;
    });
    return shot;
  }

  QWidget window;
  QRect box;
  std::unique_ptr<FramePush> push;
};

// Pixels of `shot` that show the box outside `box`, or not inside it.
int wrong_pixels(const QImage& shot, const QRect& box) {
  int wrong = 0;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2)
      wrong += (shot.pixelColor(x, y) == ORB) != box.contains(x, y);
  return wrong;
}

TEST(LayerFramePushTest, ShowsTheBoxWhereItIsAndNothingWhereItWas) {
  Layer layer;
  ASSERT_TRUE(layer.push) << "no layer surface: not on Qt's wayland platform with layer-shell";
  const struct {
    const char* name;
    QRect at;
  } steps[] = {
      {"first frame", QRect(40, 40, 60, 60)},
      {"a step", QRect(44, 46, 60, 60)},
      {"a jump to the far corner", QRect(560, 400, 60, 60)},
      {"grown (a bubble up)", QRect(300, 200, 280, 120)},
      {"shrunk again and back at the start", QRect(40, 40, 30, 30)},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    const QImage shot = layer.show(s.at);
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(wrong_pixels(shot, s.at), 0);
  }
}

}  // namespace
}  // namespace orv::testing
