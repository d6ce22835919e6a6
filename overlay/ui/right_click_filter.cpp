#include "overlay/ui/right_click_filter.h"

#include <QApplication>
#include <QMetaObject>
#include <QMouseEvent>

#include "overlay/ui/watcher.h"

namespace orv {

bool GlobalRightClickFilter::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    // Note: the popup opens once this press has been handled, not inside it. Qt
    // hands a press that arrives while a popup is open to that popup, and a popup
    // pressed outside itself closes, so a popup opened here would close at once.
    QMetaObject::invokeMethod(
        watcher,
        [w = watcher] {
          // A menu of the program took the press (the tray icon's, opened
          // by this very press): the popup is not what was asked for.
          if (QApplication::activePopupWidget()) return;
          try {
            w->show_onoff_menu();
          } catch (...) {
            // Opening the popup must never disturb the event loop.
          }
        },
        Qt::QueuedConnection);
  }
  return false;
}

}  // namespace orv
