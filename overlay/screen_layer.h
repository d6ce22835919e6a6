#pragma once
// One more overlay window, over a screen whose scale factor differs from the
// primary screen's: it holds no state of its own and is painted by the watcher,
// so the companion is drawn there at that screen's factor.

#include <QWidget>

class Watcher;

class ScreenLayer : public QWidget {
 public:
  // A window of `watcher` (which deletes it) over `screen`.
  ScreenLayer(Watcher& watcher, QScreen* screen);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  Watcher& watcher_;
};
