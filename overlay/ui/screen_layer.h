#pragma once
// One more overlay window, over a screen that the watcher's own window cannot
// cover at its factor (screens of different factors, or of one factor other
// than 1, which Qt lays out with gaps between them): it holds no state of its
// own and is painted by the watcher, so the companion is drawn there at its
// screen's factor, wherever it reaches into this one.

#include <QWidget>

namespace orv {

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

}  // namespace orv
