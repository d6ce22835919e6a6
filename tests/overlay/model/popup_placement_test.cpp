#include "overlay/model/popup_placement.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QString>

namespace orv {

namespace {

QString str(const QRect& r) {
  QString s;
  QDebug(&s) << r;
  return s;
}

const QSize POPUP(84, 34);
const QRect SCREEN(0, 0, 1280, 800);
// A screen left of the primary one: negative coordinates.
const QRect LEFT_SCREEN(-1024, 0, 1024, 768);

TEST(PopupBeside, SitsBesideTheIconAtEachEdgeWhollyOnTheScreen) {
  static const struct {
    const char* name;
    QRect screen;
    QRect icon;
    QPoint corner;
  } cases[] = {
      // A panel at the bottom: above the icon, centred on it where there is room.
      {"bottom middle", SCREEN, {629, 775, 22, 24}, {597, 733}},
      {"bottom left corner", SCREEN, {1, 775, 22, 24}, {0, 733}},
      // Above it, pushed left onto the screen, the orb following the pointer to
      // the button would come to lie on the icon: beside it instead.
      {"bottom right corner", SCREEN, {1257, 775, 22, 24}, {1165, 766}},
      {"top middle", SCREEN, {629, 1, 22, 24}, {597, 33}},
      {"top left corner", SCREEN, {1, 1, 22, 24}, {0, 33}},
      {"top right corner", SCREEN, {1257, 1, 22, 24}, {1196, 33}},
      // A panel at a side: beside the icon, across from the edge.
      {"right side", SCREEN, {1255, 400, 24, 22}, {1163, 393}},
      {"left side", SCREEN, {1, 400, 24, 22}, {33, 393}},
      // Near the bottom of a side panel the bottom edge is the icon's edge, but
      // above it the orb would lie on the icon.
      {"right side near the bottom", SCREEN, {1255, 770, 24, 22}, {1163, 763}},
      // Windows' taskbar, 48 px high at 100 %: its icons are 24 x 40.
      {"taskbar", SCREEN, {1100, 756, 24, 40}, {1069, 714}},
      {"left screen, bottom right", LEFT_SCREEN, {-30, 740, 22, 24}, {-122, 734}},
      {"left screen, top left", LEFT_SCREEN, {-1020, 2, 22, 24}, {-1024, 34}},
      // No place reported (a StatusNotifier host): the pointer's surroundings.
      {"pointer at the bottom right", SCREEN, {1258, 778, 24, 24}, {1166, 766}},
  };
  for (const auto& c : cases) {
    const QPoint at = popup_beside(c.icon, POPUP, c.screen);
    EXPECT_EQ(at, c.corner) << c.name;
    const QRect popup(at, POPUP);
    EXPECT_TRUE(c.screen.contains(popup)) << c.name << " " << str(popup).toStdString();
    EXPECT_FALSE(popup.intersects(c.icon)) << c.name << " " << str(popup).toStdString();
  }
}

TEST(PopupBeside, APopupLargerThanTheScreenKeepsItsCornerOnIt) {
  EXPECT_EQ(popup_beside({20, 10, 10, 10}, POPUP, {0, 0, 60, 30}), QPoint(0, 0));
  EXPECT_EQ(popup_beside({-40, 10, 10, 10}, POPUP, {-60, 0, 60, 30}), QPoint(-60, 0));
}

}  // namespace

}  // namespace orv
