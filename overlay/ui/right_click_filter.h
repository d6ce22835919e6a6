#pragma once
// Installed on the application, it sees every event Qt dispatches to any of the
// program's objects; a right-button press opens the watcher's ON/OFF popup as
// soon as the press has been handled, unless a menu of the program (the tray
// icon's) is open by then. It never consumes an event.

#include <QObject>

namespace orv {

class Watcher;

class GlobalRightClickFilter : public QObject {
 public:
  explicit GlobalRightClickFilter(Watcher* w) : QObject(nullptr), watcher(w) {}
  bool eventFilter(QObject* obj, QEvent* event) override;

  Watcher* watcher;
};

}  // namespace orv
