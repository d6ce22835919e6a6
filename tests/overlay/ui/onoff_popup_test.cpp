#include "overlay/ui/onoff_popup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include "overlay/ui/right_click_filter.h"
#include "tests/support/popup_fixture.h"

namespace orv::testing {
namespace {

TEST_F(PopupTest, OpensBesideThePointerAndOnlyOnce) {
  QCursor::setPos(200, 150);
  w.show_onoff_menu();
  OnOffPopup* p = only_popup();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->pos(), QPoint(208, 158));
  EXPECT_EQ(p->size(), QSize(84, 34));
  EXPECT_EQ(p->btn->text(), "ON");
  EXPECT_TRUE(w._menu_open);
  EXPECT_EQ(w._last_menu_ms, t0);

  at(1000);
  w.show_onoff_menu();  // a popup is open: nothing more
  EXPECT_EQ(popups().size(), 1u);
  EXPECT_EQ(w._last_menu_ms, t0);
}

TEST_F(PopupTest, ClosingWithoutTheButtonChangesNothingAndTheGapStillCounts) {
  w.show_onoff_menu();
  only_popup()->close();  // what a click outside the popup does
  run_deferred_deletes();
  EXPECT_TRUE(popups().empty());
  EXPECT_FALSE(w._menu_open);  // cleared by the deletion
  EXPECT_TRUE(w.visible_on);

  at(349);
  w.show_onoff_menu();
  EXPECT_TRUE(popups().empty());
  EXPECT_EQ(w._last_menu_ms, t0);  // a rejected press does not move it
  at(350);
  w.show_onoff_menu();
  EXPECT_EQ(popups().size(), 1u);
  EXPECT_EQ(w._last_menu_ms, t0 + 350);
}

TEST_F(PopupTest, ButtonSwitchesOffThenOnAgainAtThePointer) {
  w.say_patrol("bubble");
  w.sep = 15;
  w.sep_target = 22;
  w.show_onoff_menu();
  click(only_popup());
  EXPECT_FALSE(w.visible_on);
  EXPECT_EQ(w.say_until, 0);
  EXPECT_EQ(w.sep, 0.0);
  EXPECT_EQ(w.sep_target, 0.0);
  EXPECT_TRUE(popups().empty());

  at(400);
  QCursor::setPos(500, 60);
  w.show_onoff_menu();
  OnOffPopup* p = only_popup();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->btn->text(), "OFF");
  w.say_until = now_ms() + 1000;  // left over; switching on clears it
  click(p);
  EXPECT_TRUE(w.visible_on);
  EXPECT_EQ(w.x, 534);
  EXPECT_EQ(w.y, 98);
  EXPECT_EQ(w.say_until, 0);
  EXPECT_EQ(w.last_move, t0 + 400);
}

TEST_F(PopupTest, ClosingThePopupNeverEndsTheApplication) {
  QApplication::setQuitOnLastWindowClosed(true);
  int last_closed = 0;
  auto c = QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&] { ++last_closed; });
  w.show();
  w.show_onoff_menu();
  click(only_popup());
  at(400);
  w.show_onoff_menu();
  only_popup()->close();
  run_deferred_deletes();
  EXPECT_EQ(last_closed, 0);
  QObject::disconnect(c);
  w.hide();
}

// A press that reaches the watcher's window the way the desktop delivers one:
// the popup must still be open once the press has been handled, although Qt
// hands a press that arrives while a popup is open to that popup.
TEST_F(PopupTest, RightPressOnTheWatchersWindowLeavesThePopupOpen) {
  GlobalRightClickFilter filter(&w);
  qApp->installEventFilter(&filter);
  w.show();
  QCursor::setPos(300, 300);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 300), QPointF(300, 300), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.windowHandle(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(300, 300), QPointF(300, 300),
                      Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w.windowHandle(), &release);
  QCoreApplication::processEvents();
  run_deferred_deletes();
  OnOffPopup* p = only_popup();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isVisible());
  EXPECT_TRUE(w._menu_open);
  qApp->removeEventFilter(&filter);
  w.hide();
}

TEST_F(PopupTest, RightPressAnywhereOpensThePopupAndStillReachesItsReceiver) {
  class Receiver : public QWidget {
   public:
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
  } receiver;
  GlobalRightClickFilter filter(&w);
  qApp->installEventFilter(&filter);
  auto press = [&](Qt::MouseButton b) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), b, b, Qt::NoModifier);
    QCoreApplication::sendEvent(&receiver, &e);
  };
  press(Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(popups().empty());
  press(Qt::RightButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(popups().size(), 1u);
  EXPECT_EQ(receiver.presses, 2);
  qApp->removeEventFilter(&filter);
}

}  // namespace
}  // namespace orv::testing
