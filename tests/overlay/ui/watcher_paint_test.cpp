/*
 * Checks what the watcher draws and how a frame moves it. The paint cases set the watcher's fields
 * by hand, render it to an image and probe pixels, so no tick() comes between setting a field and
 * drawing it. The frame cases run tick() instead and read the position, radius, split and phase
 * back. Where a loop runs several cases on one watcher, whatever a case does not set carries over
 * from the one before.
 */
#include <gtest/gtest.h>

#include <QtMath>  // M_PI, which a strict C++ library need not declare
#include <cmath>

#include "overlay/model/orb_look.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

// Opaque-ish ring pixels: alpha well above the glow's, in the ring's hue.
bool ring_like(const QColor& got, const QColor& c) {
  // The pulse ring, drawn at alpha 90, fails this limit and cannot pass for the main ring.
  if (got.alpha() < 150) return false;
  return std::abs(got.red() - c.red()) < 40 && std::abs(got.green() - c.green()) < 40 &&
         std::abs(got.blue() - c.blue()) < 40;
}

class PaintTest : public WatcherTest {
 protected:
  // Takes window pixels and adds the desktop origin that painting subtracts, so the first orb's
  // centre lands on image pixel (px, py).
  void place(double px, double py) {
    w.x = px + w.v.left();
    w.y = py + w.v.top();
  }
};

TEST_F(PaintTest, FarPixelsStayTransparentAndTheCentreIsTheDot) {
  place(200, 200);
  QImage img = render();
  EXPECT_TRUE(transparent(img.pixel(200 + 60, 200)));
  EXPECT_TRUE(transparent(img.pixel(10, 10)));
  EXPECT_TRUE(transparent(img.pixel(img.width() - 1, img.height() - 1)));
  QColor dot = colour_at(img, 200, 200);
  EXPECT_GT(dot.alpha(), 240);
  EXPECT_GT(dot.red(), 240);  // white dot over the glow
}

TEST_F(PaintTest, RingColourAndRadiusPerState) {
  static const struct {
    GuardState state;
    QColor ring;
  } cases[] = {{GuardState::guard, {56, 189, 248}},
               {GuardState::warn, {255, 215, 0}},
               {GuardState::alert, {255, 140, 0}}};
  for (const auto& c : cases) {
    w.state = c.state;
    w.radius = 12.0;
    place(300, 300);
    QImage img = render();
    EXPECT_TRUE(ring_like(colour_at(img, 300 + 12, 300), c.ring)) << state_text(c.state);
    EXPECT_TRUE(ring_like(colour_at(img, 300, 300 - 12), c.ring)) << state_text(c.state);
    // Seven pixels out is inside the stroke, so a filled disc of the ring's colour would fail.
    EXPECT_FALSE(ring_like(colour_at(img, 300 + 7, 300), c.ring)) << state_text(c.state);
  }
}

// Two screens side by side in the window: 400x600 at factor 1, then 400x600
// device pixels at 2 (200x300 of its own).
const DesktopMap ONE_TWO({{{0, 0, 400, 600}, 1}, {{400, 0, 200, 300}, 2}});

TEST_F(PaintTest, DrawnAtTheFactorOfTheScreenTheOrbIsOn) {
  static const struct {
    const char* name;
    double px;
    int ring;  // its radius of 12, in this window's pixels
  } cases[] = {
      {"first screen", 200, 12},
      {"second screen", 600, 24},
      // Its left half reaches over the first screen, drawn at the same factor.
      {"second screen, at the boundary", 410, 24},
  };
  w.desk = ONE_TWO;
  w.radius = 12.0;
  for (const auto& c : cases) {
    place(c.px, 300);
    QImage img = render();
    const QColor ring = look_of(GuardState::guard).ring;
    for (int side : {-1, 1})
      EXPECT_TRUE(ring_like(colour_at(img, int(c.px) + side * c.ring, 300), ring))
          << c.name << ", side " << side;
    // The radius the other screen's factor would give: a ring drawn at the wrong size, or at both,
    // is caught here.
    const int other = c.ring == 12 ? 24 : 12;
    EXPECT_FALSE(ring_like(colour_at(img, int(c.px) + other, 300), ring)) << c.name;
  }
}

// The orb sits 20 pixels from the right edge of the second screen, so the bubble has to find its
// room to the left without passing pixel 400.
TEST_F(PaintTest, BubbleStaysOnTheScreenOfTheOrb) {
  w.desk = ONE_TWO;
  place(780, 300);
  w.say_patrol(QString::fromUtf8("<b>ONLINE</b> · 오늘도 조용히 지켜볼게요"));
  QImage img = render();
  int drawn = 0;
  for (int py = 0; py < img.height(); ++py)
    for (int px = 0; px < img.width(); ++px) {
      if (transparent(img.pixel(px, py))) continue;
      ++drawn;
      ASSERT_GE(px, 400) << "drawn over the first screen at (" << px << ", " << py << ")";
    }
  // A blank image would pass the loop above without testing anything.
  EXPECT_GT(drawn, 0);
}

// 8.8 is the smallest radius tick() gives in alert; the ring is still found 9 pixels out, at 309.
TEST_F(PaintTest, RingRadiusIsHeldAtNine) {
  w.state = GuardState::alert;
  w.radius = 8.8;
  place(300, 300);
  QImage img = render();
  EXPECT_TRUE(ring_like(colour_at(img, 309, 300), look_of(GuardState::alert).ring));
}

TEST_F(PaintTest, PulseRingOnlyOutsideGuard) {
  // sin(phase) = 1: the pulse ring sits at r + 28 = 40 for r = 12.
  w.phase = M_PI / 2;
  w.radius = 12.0;
  place(300, 300);
  static const struct {
    GuardState state;
    bool ring;
  } cases[] = {{GuardState::guard, false}, {GuardState::warn, true}, {GuardState::alert, true}};
  for (const auto& c : cases) {
    w.state = c.state;
    QImage img = render();
    QColor px = colour_at(img, 340, 300);
    if (c.ring) {
      EXPECT_GT(px.alpha(), 60) << state_text(c.state);
      EXPECT_GT(px.red(), 200) << state_text(c.state);  // 255, 183, 3 at alpha 90
      EXPECT_GT(px.green(), 130) << state_text(c.state);
      EXPECT_LT(px.blue(), 60) << state_text(c.state);
    } else {
      EXPECT_EQ(px.alpha(), 0) << state_text(c.state);
    }
  }
}

// The offset is 22 * 0.7 = 15.4 both ways. The probe at (308, 292) lies midway between the dots
// and has to be dark, which shows two dots and not one smear.
TEST_F(PaintTest, SecondOrbSitsUpAndRightBySevenTenthsOfTheSplit) {
  w.sep = 22;
  place(300, 300);
  QImage img = render();
  // Dots at (300, 300) and (315.4, 284.6).
  EXPECT_GT(colour_at(img, 300, 300).red(), 220);  // under the second glow
  EXPECT_GT(colour_at(img, 315, 285).red(), 240);
  EXPECT_LT(colour_at(img, 308, 292).red(), 150);
}

TEST_F(PaintTest, NothingAtAllWhileSwitchedOff) {
  place(300, 300);
  w.say_patrol("<b>hidden</b>");
  w.visible_on = false;
  QImage img = render();
  // QImage compares size and format as well as pixels, and starts out uninitialised, hence the
  // matching format and the fill.
  QImage empty(img.size(), img.format());
  empty.fill(Qt::transparent);
  EXPECT_TRUE(img == empty);
}

// The orb at desktop (-1130, -80) has to appear at image pixel (150, 120), as -1130 + 1280 = 150
// and -80 + 200 = 120.
TEST_F(PaintTest, NegativeOriginOfTheDesktopIsSubtracted) {
  w.v = QRect(-1280, -200, w.width(), w.height());
  w.x = -1280 + 150;
  w.y = -200 + 120;
  QImage img = render();
  EXPECT_GT(colour_at(img, 150, 120).red(), 240);
  EXPECT_TRUE(transparent(img.pixel(150 + 60, 120)));
}

class FrameTest : public WatcherTest {};

// A fresh last_move with patrol off keeps the target at the pointer plus (34, 38), here (134,
// 138). Each tick keeps 0.88 of the remaining distance, so the 366 pixels across shrink to about
// 102 after ten.
TEST_F(FrameTest, EasesByEightyEightHundredthsPerFrame) {
  w.patrol_forced = false;
  w.last_move = now_ms();
  w.mx = 100;
  w.my = 100;
  w.x = 500;
  w.y = 400;
  const double dx0 = w.x - 134, dy0 = w.y - 138;
  for (int i = 0; i < 10; ++i) w.tick();
  EXPECT_NEAR(w.x - 134, dx0 * std::pow(0.88, 10), 1e-9);
  EXPECT_NEAR(w.y - 138, dy0 * std::pow(0.88, 10), 1e-9);
}

// The radius swings around 12 by 1.6, 2.2 or 3.2 depending on the state. The 200 ticks have to
// carry the phase through a peak and a trough, or the extremes seen would fall short.
TEST_F(FrameTest, RadiusRangePerState) {
  static const struct {
    GuardState state;
    double lo, hi;
  } cases[] = {{GuardState::guard, 10.4, 13.6},
               {GuardState::warn, 9.8, 14.2},
               {GuardState::alert, 8.8, 15.2}};
  for (const auto& c : cases) {
    w.state = c.state;
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < 200; ++i) {
      w.tick();
      lo = std::min(lo, w.radius);
      hi = std::max(hi, w.radius);
    }
    EXPECT_NEAR(lo, c.lo, 0.01) << state_text(c.state);
    EXPECT_NEAR(hi, c.hi, 0.01) << state_text(c.state);
  }
}

TEST_F(FrameTest, SwitchedOffTickChangesNothing) {
  w.visible_on = false;
  const double x = w.x, y = w.y, sep = w.sep, phase = w.phase, radius = w.radius;
  // Gives the split somewhere to ease to, so an unchanged sep shows that the tick was skipped and
  // not that it had nothing to do.
  w.sep_target = 22;
  w.tick();
  EXPECT_EQ(w.x, x);
  EXPECT_EQ(w.y, y);
  EXPECT_EQ(w.sep, sep);
  EXPECT_EQ(w.phase, phase);
  EXPECT_EQ(w.radius, radius);
}

}  // namespace
}  // namespace orv::testing
