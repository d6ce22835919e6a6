// The hit target: each orb's core takes presses, nothing else. Rendered at the
// scale factors users run, the whole ring and dot lie in the core, and the core
// never reaches the pointer the companion follows, in any state, at any moment
// of the breathing, split or not.

#include <gtest/gtest.h>

#include <cmath>

#include "overlay/model/drawn_bounds.h"
#include "overlay/model/orb_look.h"
#include "tests/support/drawn_pixels.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

class HitTargetTest : public WatcherTest {
 protected:
  // The watcher's window at `dpr` device pixels per unit, as the desktop shows it.
  QImage render_at(double dpr) {
    QImage img(w.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
  }
};

// A pixel of the ring or the dot: far more opaque than the glow (alpha 90,
// about 148 where two merged orbs overlap) ever gets.
bool ring_or_dot(QRgb px) { return qAlpha(px) > 170; }

TEST_F(HitTargetTest, RingAndDotLieInTheCoreAtEveryScale) {
  const double top = std::acos(0.0), bottom = 3 * top;
  static const struct {
    GuardState state;
    double phase;
    double sep;
  } scenes[] = {
      {GuardState::guard, top, 0}, {GuardState::guard, bottom, 0}, {GuardState::warn, top, 0},
      {GuardState::alert, top, 0}, {GuardState::alert, bottom, 0}, {GuardState::alert, top, 22},
  };
  for (double dpr : {1.0, 1.5, 2.0}) {
    for (const auto& s : scenes) {
      w.state = s.state;
      w.phase = s.phase;
      w.radius = w.radius_base + std::sin(s.phase) * look_of(s.state).amplitude;
      w.sep = s.sep;
      w.x = w.v.left() + 200.3;
      w.y = w.v.top() + 150.6;
      const QImage img = render_at(dpr);
      const QRegion core = core_pixels(w.drawn_bounds(), dpr);
      int opaque = 0;
      for (int py = 0; py < img.height(); ++py)
        for (int px = 0; px < img.width(); ++px)
          if (ring_or_dot(img.pixel(px, py))) {
            ++opaque;
            EXPECT_TRUE(core.contains(QPoint(px, py)))
                << state_text(s.state) << " sep " << s.sep << " at scale " << dpr << ": (" << px
                << ", " << py << ") lies outside the core";
          }
      EXPECT_GT(opaque, 0) << state_text(s.state) << " at scale " << dpr;
    }
  }
}

TEST_F(HitTargetTest, TheCoreNeverReachesThePointer) {
  // The pointer the companion follows, and the pixels next to it.
  for (double dpr : {1.0, 1.5, 2.0}) {
    for (GuardState state : {GuardState::guard, GuardState::warn, GuardState::alert}) {
      for (double sep : {0.0, 11.0, 22.0}) {
        for (double phase = 0; phase < 6.3; phase += 0.3) {
          w.state = state;
          w.phase = phase;
          w.radius = w.radius_base + std::sin(phase) * look_of(state).amplitude;
          w.sep = sep;
          const QPointF pointer(300, 300);
          w.x = w.v.left() + pointer.x() + CURSOR_OFFSET_X;
          w.y = w.v.top() + pointer.y() + CURSOR_OFFSET_Y;
          const QRegion core = core_pixels(w.drawn_bounds(), dpr);
          const QRect around((pointer * dpr).toPoint() - QPoint(2, 2), QSize(5, 5));
          EXPECT_FALSE(core.intersects(around))
              << state_text(state) << " sep " << sep << " phase " << phase << " at scale " << dpr;
        }
      }
    }
  }
}

TEST(EachCore, OneRegionPerOrbWithinTheWindow) {
  // A window of 400 x 300 device pixels at scale 2 (200 x 150 units).
  const QRect inside(0, 0, 400, 300);
  static const struct {
    const char* name;
    QPointF first, second;
    bool two;                  // a second region
    bool first_in, second_in;  // each orb's centre pixel lies in its own region
  } cases[] = {
      {"split", {60, 60}, {75.4, 44.6}, true, true, true},
      {"merged", {60, 60}, {60, 60}, false, true, false},
      {"second off the window", {60, 60}, {230, 60}, false, true, false},
      {"first half off the window", {210, 60}, {60, 60}, true, false, true},
  };
  for (const auto& c : cases) {
    DrawnBounds b;
    b.orbs[0] = c.first;
    b.orbs[1] = c.second;
    b.core = 17.2;
    b.empty = false;
    QVector<QRect> rows[2];
    each_core_rows(b, 2.0, inside, rows);
    QRegion expected[2];
    each_core_pixels(b, 2.0, inside, expected);
    const QRegion each[2] = {region_of(rows[0]), region_of(rows[1])};
    for (int i = 0; i < 2; ++i)
      // The same pixels (QRegion's == compares how the rectangles are cut).
      EXPECT_TRUE((each[i] ^ expected[i]).isEmpty()) << c.name << ": orb " << i;
    EXPECT_EQ(!each[1].isEmpty(), c.two) << c.name;
    EXPECT_EQ(each[0].contains((c.first * 2).toPoint()), c.first_in) << c.name;
    EXPECT_EQ(each[1].contains((c.second * 2).toPoint()), c.second_in) << c.name;
  }
  DrawnBounds none;
  QVector<QRect> rows[2] = {{inside}, {inside}};
  each_core_rows(none, 1.0, inside, rows);
  EXPECT_TRUE(rows[0].isEmpty() && rows[1].isEmpty()) << "nothing placed yet";
}

TEST(EachCore, KeptRowsChangeExactlyWhenThePixelsDo) {
  // The Windows core windows are reshaped only when the rows differ from the
  // last frame's, in buffers kept from frame to frame: rows left over from an
  // earlier frame, or rows that differ while the pixels do not, would leave a
  // window covering the wrong pixels or rebuild it on every frame.
  const QRect inside(0, 0, 400, 300);
  DrawnBounds b;
  b.core = 17.2;
  b.empty = false;
  QVector<QRect> kept[2];
  QRegion last[2];
  bool first = true;
  // Sub-pixel glides of both orbs, across the window's right edge, then merged.
  for (double x = 150; x < 212; x += 0.07) {
    b.orbs[0] = {x, 60.2};
    b.orbs[1] = x < 205 ? QPointF(x - 40, 61.7) : QPointF(x, 60.2);
    QVector<QRect> before[2] = {kept[0], kept[1]};
    each_core_rows(b, 2.0, inside, kept);
    QRegion now[2];
    each_core_pixels(b, 2.0, inside, now);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE((region_of(kept[i]) ^ now[i]).isEmpty()) << "orb " << i << " at " << x;
      if (!first) {
        EXPECT_EQ(kept[i] == before[i], (now[i] ^ last[i]).isEmpty()) << "orb " << i << " at " << x;
      }
      last[i] = now[i];
    }
    first = false;
  }
  EXPECT_TRUE(kept[1].isEmpty()) << "merged at the end";
  b.empty = true;
  each_core_rows(b, 2.0, inside, kept);
  EXPECT_TRUE(kept[0].isEmpty() && kept[1].isEmpty()) << "nothing drawn";
}

TEST(CoreReach, RingAtItsLargestWithPenAndFringe) {
  // 12 + 3.2 (alert's swing) + 1 (half the pen) + 1 (fringe).
  EXPECT_DOUBLE_EQ(orb::core_reach(12.0), 17.2);
  // Held at the ring's least radius when the base is smaller than that.
  EXPECT_DOUBLE_EQ(orb::core_reach(4.0), orb::RING_MIN + 2);
}

TEST(StateLook, TextColourIsTheRingColour) {
  static const struct {
    GuardState state;
    const char* text;
  } cases[] = {{GuardState::guard, "#38BDF8"},
               {GuardState::warn, "#FFD700"},
               {GuardState::alert, "#FF8C00"},
               {static_cast<GuardState>(7), "#38BDF8"} /* names no state */};
  for (const auto& c : cases) {
    EXPECT_STREQ(look_of(c.state).text_colour, c.text) << state_text(c.state);
    EXPECT_EQ(look_of(c.state).ring.name().toUpper().toStdString(), c.text) << state_text(c.state);
  }
}

}  // namespace
}  // namespace orv::testing
