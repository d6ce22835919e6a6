#include "overlay/right_click_filter.h"

#include <QMouseEvent>

#include "overlay/watcher.h"

bool _GlobalRightClickFilter::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    try {
      watcher->show_onoff_menu();
    } catch (...) {
      // Opening the popup must never stop the press reaching its receiver.
    }
  }
  return false;
}
