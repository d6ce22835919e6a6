#include "overlay/model/desktop_map.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "overlay/model/patrol_route.h"

namespace orv {

namespace {

// Layouts as Qt reports them (logical rectangles: the top-left in device
// pixels, the size in the screen's own units), the primary screen first.
// 1280x800 at 1, then 1024x768 at 2 to its right.
const DesktopMap ONE_TWO({{{0, 0, 1280, 800}, 1}, {{1280, 0, 512, 384}, 2}});
// 1280x800 at 2, then 1024x768 at 1.
const DesktopMap TWO_ONE({{{0, 0, 640, 400}, 2}, {{1280, 0, 1024, 768}, 1}});
// 1920x1080 at 1; to its left 2560x1440 at 2.
const DesktopMap LEFT_TWO({{{0, 0, 1920, 1080}, 1}, {{-2560, 0, 1280, 720}, 2}});
// 1280x800 at 1, then 1920x1200 at 1.5.
const DesktopMap ONE_ONE_HALF({{{0, 0, 1280, 800}, 1}, {{1280, 0, 1280, 800}, 1.5}});
// Equal factors, screens of different heights: a gap below the second.
const DesktopMap TALL_SHORT({{{0, 0, 1280, 1024}, 1}, {{1280, 0, 1024, 768}, 1}});

std::string text(QPointF p) { return QString("(%1, %2)").arg(p.x()).arg(p.y()).toStdString(); }

TEST(DesktopMap, ScreensLieSideBySideAtThePrimarysFactor) {
  static const struct {
    const char* name;
    const DesktopMap& map;
    QRectF second;
    QRect bounds;
    bool one_scale;
  } cases[] = {
      {"1 and 2", ONE_TWO, {1280, 0, 1024, 768}, {0, 0, 2304, 800}, false},
      {"2 and 1", TWO_ONE, {640, 0, 512, 384}, {0, 0, 1152, 400}, false},
      {"2 left of 1", LEFT_TWO, {-2560, 0, 2560, 1440}, {-2560, 0, 4480, 1440}, false},
      {"1 and 1.5", ONE_ONE_HALF, {1280, 0, 1920, 1200}, {0, 0, 3200, 1200}, false},
      {"equal factors", TALL_SHORT, {1280, 0, 1024, 768}, {0, 0, 2304, 1024}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.map.area(1), c.second) << c.name;
    EXPECT_EQ(c.map.bounds(), c.bounds) << c.name;
    EXPECT_EQ(c.map.one_scale(), c.one_scale) << c.name;
  }
  // On the primary screen, desktop coordinates are Qt's.
  EXPECT_EQ(TWO_ONE.area(0), QRectF(0, 0, 640, 400));
  EXPECT_FALSE(DesktopMap({{{0, 0, 640, 400}, 2}, {{1280, 0, 640, 400}, 2}}).one_scale())
      << "equal factors other than 1: Qt's coordinates leave a gap between the screens";
  EXPECT_TRUE(DesktopMap({{{0, 0, 853, 533}, 1.5}}).one_scale());
}

TEST(DesktopMap, QtPointsMapThroughTheScreenTheyAreOn) {
  static const struct {
    const char* name;
    const DesktopMap& map;
    QPoint qt;
    QPointF want;
  } cases[] = {
      {"primary", ONE_TWO, {100, 100}, {100, 100}},
      {"second's top left", ONE_TWO, {1280, 0}, {1280, 0}},
      {"inside the second", ONE_TWO, {1300, 100}, {1320, 200}},
      {"second's last pixel", ONE_TWO, {1791, 383}, {2302, 766}},
      {"primary at 2", TWO_ONE, {100, 100}, {100, 100}},
      {"second beside a primary at 2", TWO_ONE, {1290, 10}, {645, 5}},
      {"left of the primary", LEFT_TWO, {-2460, 50}, {-2360, 100}},
      {"at 1.5", ONE_ONE_HALF, {1380, 100}, {1430, 150}},
      // Where Qt's coordinates hold no screen, Qt used the primary's factor.
      {"between Qt's screens", ONE_TWO, {1500, 500}, {1500, 500}},
  };
  for (const auto& c : cases) EXPECT_EQ(text(c.map.from_qt(c.qt)), text(c.want)) << c.name;
}

TEST(DesktopMap, FollowOffsetInThePointersScreensUnits) {
  const QPointF offset(34, 38);
  static const struct {
    const char* name;
    const DesktopMap& map;
    QPointF pointer;
    QPointF want;
  } cases[] = {
      {"on the primary", ONE_TWO, {100, 100}, {134, 138}},
      {"on the second, at 2", ONE_TWO, {1400, 100}, {1468, 176}},
      // Below the second screen's Qt height of 384: still on it on the desktop.
      {"across the boundary, low", ONE_TWO, {1260, 500}, {1294, 538}},
      {"primary at 2", TWO_ONE, {100, 100}, {134, 138}},
      {"on a screen at 1 beside a primary at 2", TWO_ONE, {700, 100}, {717, 119}},
      {"at 1.5", ONE_ONE_HALF, {1400, 100}, {1451, 157}},
      {"left of the primary", LEFT_TWO, {-100, 100}, {-32, 176}},
      // Off the desktop's edge it stays where it falls, as on one screen.
      {"at the bottom right corner", ONE_TWO, {2300, 760}, {2368, 836}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text(c.map.follow_point(c.pointer, offset)), text(c.want)) << c.name;
}

TEST(DesktopMap, DistanceInTheUnitsOfTheScreenReached) {
  static const struct {
    const char* name;
    const DesktopMap& map;
    QPointF from, to;
    double want;
  } cases[] = {
      {"on the primary", ONE_TWO, {100, 100}, {140, 100}, 40},
      {"on the second, at 2", ONE_TWO, {1300, 100}, {1340, 100}, 20},
      {"onto the second", ONE_TWO, {1270, 100}, {1290, 100}, 10},
      {"onto the primary", ONE_TWO, {1290, 100}, {1270, 100}, 20},
      {"on a screen at 1 beside a primary at 2", TWO_ONE, {700, 100}, {716, 100}, 32},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.map.distance(c.from, c.to), c.want) << c.name;
}

TEST(DesktopMap, PointsBetweenScreensGoToTheNearestScreensEdge) {
  static const struct {
    const char* name;
    const DesktopMap& map;
    QPointF p;
    int screen;
    QPointF onto;
  } cases[] = {
      {"on the primary", ONE_TWO, {100, 100}, 0, {100, 100}},
      {"right edge of the primary is the second's", ONE_TWO, {1280, 100}, 1, {1280, 100}},
      {"below the second, near it", ONE_TWO, {1500, 780}, 1, {1500, 768}},
      {"below the second, nearer the primary", ONE_TWO, {1290, 790}, 0, {1280, 790}},
      {"beyond the desktop", ONE_TWO, {3000, 100}, 1, {2304, 100}},
      {"above a screen left of the primary", LEFT_TWO, {-100, -50}, 1, {-100, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.map.screen_of(c.p), c.screen) << c.name;
    EXPECT_EQ(text(c.map.onto_screens(c.p)), text(c.onto)) << c.name;
  }
}

TEST(DesktopMap, PatrolRouteKeepsToTheScreens) {
  using P = std::vector<QPoint>;
  // A thin screen joins two square ones along their tops: the desktop's centre
  // lies between them.
  const DesktopMap bridge(
      {{{0, 0, 600, 600}, 1}, {{600, 0, 800, 100}, 1}, {{1400, 0, 600, 600}, 1}});
  static const struct {
    const char* name;
    const DesktopMap& map;
    P want;
  } cases[] = {
      // The corners at 40 of each screen's own units in from its corner.
      {"1 and 2", ONE_TWO, P{{40, 40}, {2223, 80}, {2223, 687}, {40, 759}, {1151, 399}}},
      {"2 and 1", TWO_ONE, P{{40, 40}, {1131, 20}, {1131, 363}, {40, 359}, {575, 199}}},
      {"gap below the second", TALL_SHORT,
       P{{40, 40}, {2263, 40}, {2263, 727}, {40, 983}, {1151, 511}}},
      {"centre between screens", bridge,
       P{{40, 40}, {1959, 40}, {1959, 559}, {40, 559}, {999, 100}}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.map.patrol_route(c.map.bounds(), 40), c.want) << c.name;

  // One screen, or screens that fill the desktop's rectangle: the plain route.
  const DesktopMap one({{{0, 0, 1920, 1080}, 1}});
  EXPECT_EQ(one.patrol_route(one.bounds(), 40), patrol_route(one.bounds(), 40));
  const DesktopMap two({{{0, 0, 1280, 800}, 1}, {{1280, 0, 1280, 800}, 1}});
  EXPECT_EQ(two.patrol_route(two.bounds(), 40), patrol_route(two.bounds(), 40));
}

TEST(DesktopMap, PointsStayOnTheirScreenOrGoToOneStillThere) {
  const DesktopMap one({{{0, 0, 1280, 800}, 1}});
  const DesktopMap one_at_two({{{0, 0, 640, 400}, 2}});
  // The second of ONE_TWO alone, now the primary.
  const DesktopMap second({{{1280, 0, 512, 384}, 2}});
  // No output at all: Qt's stand-in screen.
  const DesktopMap none({{{0, 0, 0, 0}, 1}});
  // The primary of LEFT_TWO alone.
  const DesktopMap wide({{{0, 0, 1920, 1080}, 1}});
  using Same = std::vector<int>;
  static const struct {
    const char* name;
    const DesktopMap& from;
    const DesktopMap& to;
    Same same;
    QPointF p;
    QPointF want;
  } cases[] = {
      {"a screen added: where it was", one, ONE_TWO, Same{0}, {640, 400}, {640, 400}},
      {"rescaled to 2: the same share of it", one, one_at_two, Same{0}, {640, 200}, {320, 100}},
      {"rescaled to 1", one_at_two, one, Same{0}, {320, 100}, {640, 200}},
      {"the second gone: onto the primary", ONE_TWO, one, Same{0, -1}, {1536, 384}, {320, 400}},
      {"the primary gone: onto the other", ONE_TWO, second, Same{-1, 0}, {640, 400}, {1536, 192}},
      {"a screen left of the primary gone", LEFT_TWO, wide, Same{0, -1}, {-1280, 360}, {960, 270}},
      {"back from no output: the middle", none, one, Same{0}, {0, 0}, {640, 400}},
      {"beyond the desktop's edge: at it", one, one, Same{0}, {1300, -20}, {1279, 0}},
      {"at the second's right edge, gone", ONE_TWO, one, Same{0, -1}, {2304, 384}, {1279, 400}},
  };
  for (const auto& c : cases) {
    const QPointF at = c.from.carried(c.p, c.to, c.same);
    EXPECT_EQ(text(at), text(c.want)) << c.name;
    EXPECT_TRUE(c.to.on_screen(at)) << c.name;
  }
}

}  // namespace

}  // namespace orv
