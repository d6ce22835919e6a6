#include "overlay/ui/tray_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/data_dir.h"
#include "tests/support/popup_fixture.h"

namespace orv::testing {
namespace {

constexpr int SIZE = 64;
// The ring (radius 12 of the watcher's 20 shown) on a 64 px icon.
constexpr int RING_X = SIZE / 2 + 12 * SIZE / 40;

QImage image_of(const QIcon& icon) {
  return icon.pixmap(SIZE, SIZE).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

using TrayTest = PopupTest;

TEST_F(TrayTest, IconIsTheOrbInTheStatesColourFadedWhileOff) {
  static const struct {
    GuardState state;
    bool on;
    QColor ring;
  } cases[] = {
      {GuardState::guard, true, {56, 189, 248}}, {GuardState::warn, true, {255, 215, 0}},
      {GuardState::alert, true, {255, 140, 0}},  {GuardState::guard, false, {56, 189, 248}},
      {GuardState::warn, false, {255, 215, 0}},  {GuardState::alert, false, {255, 140, 0}}};
  for (const auto& c : cases) {
    w.state = c.state;
    w.visible_on = c.on;
    const QImage img = image_of(orb_icon(w));
    const QColor ring = colour_at(img, RING_X, SIZE / 2);
    EXPECT_LT(std::abs(ring.red() - c.ring.red()), 30) << state_text(c.state) << c.on;
    EXPECT_LT(std::abs(ring.green() - c.ring.green()), 30) << state_text(c.state) << c.on;
    EXPECT_LT(std::abs(ring.blue() - c.ring.blue()), 30) << state_text(c.state) << c.on;
    if (c.on)
      EXPECT_GT(ring.alpha(), 230) << state_text(c.state);
    else
      EXPECT_LT(ring.alpha(), 160) << state_text(c.state);
    const QColor dot = colour_at(img, SIZE / 2, SIZE / 2);
    EXPECT_GT(std::min({dot.red(), dot.green(), dot.blue()}), 200) << state_text(c.state) << c.on;
    // Round, as the orb: the glow is gone before the icon's corners.
    EXPECT_TRUE(transparent(img.pixel(0, 0))) << state_text(c.state) << c.on;
  }
}

TEST_F(TrayTest, IconShowsTheOrbAtRestWhateverTheMomentOfTheBreath) {
  w.state = GuardState::alert;
  w.radius = 8.8;
  const QImage low = image_of(orb_icon(w));
  EXPECT_EQ(w.radius, 8.8);  // the watcher's own breath goes on undisturbed
  w.radius = 15.2;
  EXPECT_EQ(image_of(orb_icon(w)), low);
}

TEST(TrayTooltip, NamesTheProgramTheStateAndTheSwitch) {
  static const struct {
    GuardState state;
    bool on;
    const char* text;
  } cases[] = {{GuardState::guard, true, "ORVALUNE WATCHER: guard, ON"},
               {GuardState::warn, true, "ORVALUNE WATCHER: warn, ON"},
               {GuardState::alert, true, "ORVALUNE WATCHER: alert, ON"},
               {GuardState::guard, false, "ORVALUNE WATCHER: guard, OFF"}};
  for (const auto& c : cases) EXPECT_EQ(tray_tooltip(c.state, c.on), c.text) << c.text;
}

// Where nothing can be saved, the tooltip says so whatever the state and switch.
TEST_F(TrayTest, SaysWhenNothingCanBeSaved) {
  const std::string settled = DATA_NOTICE;
  DATA_NOTICE = "nothing is saved: /srv/데이터/OrvaluneWatcher cannot be written";
  TrayIcon tray(w);
  EXPECT_EQ(tray.icon.toolTip(),
            "ORVALUNE WATCHER: guard, ON\n"
            "nothing is saved: /srv/데이터/OrvaluneWatcher cannot be written");
  w.apply(false);
  EXPECT_EQ(tray.icon.toolTip(),
            "ORVALUNE WATCHER: guard, OFF\n"
            "nothing is saved: /srv/데이터/OrvaluneWatcher cannot be written");
  DATA_NOTICE = settled;
}

TEST_F(TrayTest, FollowsTheStateAndTheSwitch) {
  TrayIcon tray(w);
  EXPECT_EQ(tray.icon.toolTip(), "ORVALUNE WATCHER: guard, ON");
  const QImage guard = image_of(tray.icon.icon());

  w._hold_state(GuardState::alert, Watcher::STATE_HOLD_ALERT_SEC);  // what a finding does
  EXPECT_EQ(tray.icon.toolTip(), "ORVALUNE WATCHER: alert, ON");
  const QImage alert = image_of(tray.icon.icon());
  EXPECT_NE(alert, guard);
  EXPECT_EQ(alert, image_of(orb_icon(w)));

  w.apply(false);
  EXPECT_EQ(tray.icon.toolTip(), "ORVALUNE WATCHER: alert, OFF");
  EXPECT_LT(colour_at(image_of(tray.icon.icon()), RING_X, SIZE / 2).alpha(),
            colour_at(alert, RING_X, SIZE / 2).alpha());

  w.apply(true);
  clock.advance(Watcher::STATE_HOLD_ALERT_SEC + 1);
  w._set_state(GuardState::guard);  // what a quiet scan does once the hold is over
  EXPECT_EQ(tray.icon.toolTip(), "ORVALUNE WATCHER: guard, ON");
  EXPECT_EQ(image_of(tray.icon.icon()), guard);
}

// The other button's click is the menu's, which Qt opens by itself.
TEST_F(TrayTest, LeftClickOpensThePopupOnlyOnce) {
  TrayIcon tray(w);
  static const struct {
    QSystemTrayIcon::ActivationReason why;
    bool opens;
  } cases[] = {{QSystemTrayIcon::Trigger, true},
               {QSystemTrayIcon::Context, false},
               {QSystemTrayIcon::MiddleClick, false},
               {QSystemTrayIcon::DoubleClick, false}};
  int64_t t = 0;
  for (const auto& c : cases) {
    at(t += 1000);
    emit tray.icon.activated(c.why);
    EXPECT_EQ(popups().size(), c.opens ? 1u : 0u) << c.why;
    if (!c.opens) continue;
    EXPECT_EQ(popups().front()->btn->text(), "ON") << c.why;
    at(t + 500);
    emit tray.icon.activated(c.why);  // a popup is open: nothing more
    EXPECT_EQ(popups().size(), 1u) << c.why;
    popups().front()->close();
    run_deferred_deletes();
  }
}

TEST_F(TrayTest, NoPopupWithinTheGapSinceTheLastOpening) {
  TrayIcon tray(w);
  w.show_onoff_menu();  // the right press on the orb
  at(10);
  only_popup()->close();
  run_deferred_deletes();
  at(349);
  emit tray.icon.activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(popups().empty());
  EXPECT_EQ(w._last_menu_ms, t0);
  at(350);
  emit tray.icon.activated(QSystemTrayIcon::Trigger);
  EXPECT_EQ(popups().size(), 1u);
}

TEST_F(TrayTest, TheClickThatClosesItsPopupDoesNotOpenItAgain) {
  // Windows reports the click on the icon when the button comes up; its press,
  // outside the popup, has closed the popup by then.
  TrayIcon tray(w);
  emit tray.icon.activated(QSystemTrayIcon::Trigger);
  at(1000);
  only_popup()->close();  // the press
  run_deferred_deletes();
  at(1299);
  emit tray.icon.activated(QSystemTrayIcon::Trigger);  // its release
  EXPECT_TRUE(popups().empty());
  at(1300);
  emit tray.icon.activated(QSystemTrayIcon::Trigger);  // the next click
  EXPECT_EQ(popups().size(), 1u);
}

TEST_F(TrayTest, PopupOpensOnTheScreenBesideTheClickWhereTheTraySaysNothing) {
  // The offscreen platform has no tray, so the icon's place is unknown, as
  // with a StatusNotifier host: the popup goes beside the pointer that clicked.
  TrayIcon tray(w);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  int64_t t = 0;
  for (const QPoint& click :
       {screen.bottomRight() - QPoint(10, 10), screen.topRight() + QPoint(-10, 10),
        screen.bottomLeft() + QPoint(10, -10)}) {
    at(t += 1000);
    QCursor::setPos(click);
    emit tray.icon.activated(QSystemTrayIcon::Trigger);
    ASSERT_EQ(popups().size(), 1u);
    const QRect popup = popups().front()->geometry();
    EXPECT_TRUE(screen.contains(popup)) << click.x() << "," << click.y();
    EXPECT_FALSE(popup.contains(click)) << click.x() << "," << click.y();
    popups().front()->close();
    run_deferred_deletes();
  }
}

TEST(FromNativePixels, MapsOntoTheScreenThatHoldsTheRectangle) {
  // Qt 5 on Windows: a laptop at 150 % with a monitor at 100 % to its right;
  // each screen's corner is the same in both kinds of pixel.
  const std::vector<ScreenScale> screens = {{{0, 0, 1280, 720}, 1.5}, {{1920, 0, 1920, 1080}, 1.0}};
  static const struct {
    const char* name;
    QRect native;
    QRect logical;
  } cases[] = {
      {"laptop tray", {1800, 1035, 36, 45}, {1200, 690, 24, 30}},
      {"monitor tray", {3700, 1040, 24, 40}, {3700, 1040, 24, 40}},
      {"nowhere", {5000, 5000, 24, 24}, {5000, 5000, 24, 24}},
  };
  for (const auto& c : cases) EXPECT_EQ(from_native_pixels(c.native, screens), c.logical) << c.name;
}

}  // namespace
}  // namespace orv::testing
