// Partial repaints: the frame loop repaints only what was drawn last frame and
// what is drawn now. These tests check that this leaves the window exactly as a
// full repaint would, and that the drawn bounds hold every pixel drawn.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <QtMath>  // M_PI, which a strict C++ library need not declare
#include <cmath>
#include <string>
#include <vector>

#include "overlay/model/line_tables.h"
#include "tests/support/drawn_pixels.h"
#include "tests/support/repaint_scene.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

// The first pixel of `img` that is not fully transparent and lies outside
// `region`, as "(x, y)"; "" when there is none.
std::string first_pixel_outside(const QImage& img, const QRegion& region) {
  for (int py = 0; py < img.height(); ++py) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(py));
    for (int px = 0; px < img.width(); ++px)
      if (qAlpha(line[px]) != 0 && !region.contains(QPoint(px, py)))
        return "(" + std::to_string(px) + ", " + std::to_string(py) + ")";
  }
  return "";
}

struct Scene {
  const char* name;
  GuardState state;
  double phase;  // sin(phase) = 1 gives the largest radius and pulse ring
  double sep;
  double px, py;    // first orb, window coordinates
  const char* say;  // bubble text, or nullptr
};

class BoundsTest : public WatcherTest {};

TEST_F(BoundsTest, DrawnBoundsHoldEveryPixelDrawn) {
  const double top = M_PI / 2, bottom = 3 * M_PI / 2;
  std::vector<Scene> scenes = {
      {"guard widest", GuardState::guard, top, 0, 300, 300, nullptr},
      {"guard narrowest", GuardState::guard, bottom, 0, 300, 300, nullptr},
      {"warn widest", GuardState::warn, top, 0, 300.3, 300.7, nullptr},
      {"alert widest", GuardState::alert, top, 0, 300.5, 300.5, nullptr},
      {"alert narrowest", GuardState::alert, bottom, 0, 300.5, 300.5, nullptr},
      {"alert split", GuardState::alert, top, 22, 300.25, 300.75, nullptr},
      {"bubble at the top edge", GuardState::guard, top, 0, 120.5, 30.5,
       "<b>ONLINE</b> · 감시 시작"},
      {"bubble at the right edge", GuardState::alert, top, 22, 790.5, 400.5,
       "<b>경보</b> · 야간 감시 모드"},
  };
  for (const char* line : SAY_LINES)
    scenes.push_back({line, GuardState::warn, top, 10, 400.5, 300.5, line});
  for (const char* slot : {"morning", "day", "evening", "night"}) {
    scenes.push_back({slot, GuardState::guard, 0, 0, 400.5, 300.5, greeting_for(slot)});
    for (const char* line : patrol_lines_for(slot))
      scenes.push_back({line, GuardState::alert, 1, 0, 200.5, 250.5, line});
  }
  for (const Scene& s : scenes) {
    w.state = s.state;
    w.phase = s.phase;
    w.radius = w.radius_base + std::sin(s.phase) * 3.2;
    w.sep = s.sep;
    w.x = w.v.left() + s.px;
    w.y = w.v.top() + s.py;
    w.say_until = 0;
    if (s.say) w.say_patrol(QString::fromUtf8(s.say));
    const QImage img = render();
    const DrawnBounds b = w.drawn_bounds();
    EXPECT_EQ(first_pixel_outside(img, repaint_boxes(b).region()), "") << s.name;
    EXPECT_EQ(first_pixel_outside(img, covering_region(b, b.reach, 1.0)), "") << s.name;
  }
}

TEST_F(BoundsTest, NothingWhileSwitchedOff) {
  w.say_patrol("<b>hidden</b>");
  w.visible_on = false;
  const DrawnBounds b = w.drawn_bounds();
  EXPECT_TRUE(repaint_boxes(b).empty());
  EXPECT_TRUE(covering_region(b, b.widest, 1.0).isEmpty());
}

// Notes every region Qt has the watcher repaint.
class PaintRecorder : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !replaying)
      regions.push_back(static_cast<QPaintEvent*>(e)->region());
    return false;
  }
  std::vector<QRegion> regions;
  bool replaying = false;
};

// The watcher shown on the offscreen platform and repainted by Qt only where
// it asked. Each region Qt repaints is cleared and painted again in a
// persistent image that keeps every earlier frame's pixels, as a translucent
// window's backing store does on the desktop. (The offscreen platform's own
// store has no alpha channel, so it cannot serve.)
class RepaintTest : public RepaintSceneTest {
 protected:
  RepaintTest() : screen(w.size(), QImage::Format_ARGB32_Premultiplied) {
    screen.fill(Qt::transparent);
    w.installEventFilter(&recorder);
    w.show();
    QCoreApplication::processEvents();
  }

  // What the desktop shows of the watcher once Qt has run the pending paints.
  const QImage& on_screen() {
    QCoreApplication::sendPostedEvents();
    recorder.replaying = true;
    for (const QRegion& r : recorder.regions) {
      QPainter clear(&screen);
      clear.setCompositionMode(QPainter::CompositionMode_Source);
      clear.setClipRegion(r);
      clear.fillRect(screen.rect(), Qt::transparent);
      clear.end();
      w.render(&screen, r.boundingRect().topLeft(), r, QWidget::DrawChildren);
    }
    recorder.replaying = false;
    recorder.regions.clear();
    return screen;
  }

  QImage full_repaint() { return full_repaint_of(w, ref); }

  PaintRecorder recorder;
  QImage screen;
};

// Every step is checked, those that change what is drawn after their last
// frame included: Qt paints such a change before the next frame.
TEST_F(RepaintTest, PartialRepaintsEqualAFullRepaintFrameByFrame) {
  for (const SceneStep& s : scene()) {
    s.act();
    EXPECT_EQ(first_difference(on_screen(), full_repaint()), "") << s.name;
  }
}

// The orb crossing between screens of different factors changes the size it
// is drawn at: what each frame repaints must hold it at both sizes.
TEST_F(RepaintTest, PartialRepaintsEqualAFullRepaintAcrossScreensOfTwoFactors) {
  // 400x600 at factor 1, then 400x600 device pixels at 2, in the one window.
  w.desk = DesktopMap({{{0, 0, 400, 600}, 1}, {{400, 0, 200, 300}, 2}});
  w.patrol_forced = false;
  const SceneStep steps[] = {
      {"on the first screen",
       [&] {
         point_at(300, 300);
         frames(30);
       }},
      {"gliding onto the second",
       [&] {
         point_at(380, 300);
         frames(6);
       }},
      {"on the second, split, in alert",
       [&] {
         w._hold_state(GuardState::alert, 10);
         w.sep_target = 22;
         point_at(600, 300);
         frames(5);
       }},
      {"a bubble on the second",
       [&] {
         w.say_patrol(QString::fromUtf8(SAY_LINES[1]));
         frames(2);
       }},
      {"back onto the first",
       [&] {
         w.sep_target = 0;
         point_at(150, 300);
         frames(8);
       }},
  };
  for (const SceneStep& s : steps) {
    s.act();
    EXPECT_EQ(first_difference(on_screen(), full_repaint()), "") << s.name;
  }
}

// A compositor may keep showing the last frame under the closing popup: what
// was drawn is repainted (cleared) once more a moment after switching off.
TEST_F(RepaintTest, SwitchingOffClearsWhatWasDrawnAgainAfterAMoment) {
  w.last_move = now_ms();
  frames(2);
  const QRegion drawn = repaint_boxes(w.drawn_bounds()).region();
  on_screen();
  w.apply(false);
  on_screen();
  QElapsedTimer waited;
  waited.start();
  QRegion again;
  while (waited.elapsed() < 3 * Watcher::CLEAR_AGAIN_MS) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
    for (const QRegion& r : recorder.regions) again |= r;
    recorder.regions.clear();
  }
  const QRect left = drawn.subtracted(again).boundingRect();
  EXPECT_TRUE(left.isEmpty()) << "not cleared again: " << left.width() << "x" << left.height()
                              << " at (" << left.x() << ", " << left.y() << ")";
  EXPECT_EQ(first_difference(on_screen(), full_repaint()), "");
}

}  // namespace
}  // namespace orv::testing
