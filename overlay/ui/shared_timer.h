#pragma once
// A repeating timer, as QTimer, whose timeouts share wake-ups with every other
// SharedTimer of the program: all of them are driven by one Qt timer through a
// WakeSchedule. Timers of one period started together time out on one wake-up;
// a timer with leeway times out on a wake-up of another timer within that
// leeway of its own due time, and exactly on time while it runs alone. Every
// wake-up costs the program a switch into the kernel and back (about 45 us
// here), so the frames, the pointer samples, the key polls and the scans,
// which all repeat, wake it once per frame while it draws. GUI thread only.

#include <QObject>

namespace orv {

class SharedTimer : public QObject {
  Q_OBJECT

 public:
  // `leeway_ms`: how far off its due time a timeout may come to share a
  // wake-up; 0 for a timer that must keep its time.
  explicit SharedTimer(QObject* parent, int leeway_ms = 0);
  ~SharedTimer() override;

  // Times out every `ms` from now on; a running timer starts over.
  void start(int ms);
  // Starts again with the last interval.
  void start();
  void stop();
  bool isActive() const;

 signals:
  void timeout();

 private:
  int job_;
  int interval_ = 0;
};

}  // namespace orv
