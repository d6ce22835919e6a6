#include "overlay/ui/shared_timer.h"

#include <QPointer>
#include <QTimer>
#include <chrono>
#include <map>

#include "overlay/model/wake_schedule.h"

namespace orv {

namespace {

WakeSchedule::Us now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The one Qt timer behind every SharedTimer; made with the first of them and
// gone with the last, so that it never outlives the application.
class Wakes {
 public:
  // For each SharedTimer while it lives.
  static Wakes& acquire() {
    if (!instance_) instance_ = new Wakes;
    ++instance_->users_;
    return *instance_;
  }
  static Wakes& current() { return *instance_; }
  void release() {
    if (--users_ == 0) {
      delete this;
      instance_ = nullptr;
    }
  }

  WakeSchedule schedule;
  std::map<int, QPointer<SharedTimer>> timers;

  // Sets the Qt timer for the next wake-up the schedule wants.
  void arm() {
    const WakeSchedule::Us wake = schedule.next_wake();
    if (wake < 0) {
      timer_.stop();
      return;
    }
    // Rounded up: the schedule's due times lie between Qt's milliseconds.
    const WakeSchedule::Us ahead = std::max<WakeSchedule::Us>(0, wake - now_us());
    timer_.start(static_cast<int>((ahead + 999) / 1000));
  }

 private:
  Wakes() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { wake(); });
  }

  void wake() {
    acquire();  // a timeout may delete the last timer
    const std::vector<int> due = schedule.take_due(now_us());
    // Armed first: a timeout that runs an event loop of its own still lets
    // the others come.
    arm();
    std::vector<QPointer<SharedTimer>> fire;
    for (int job : due) fire.push_back(timers[job]);
    for (size_t i = 0; i < fire.size(); ++i)
      // One stopped by an earlier timeout of this wake-up stays quiet.
      if (fire[i] && schedule.active(due[i])) emit fire[i]->timeout();
    release();
  }

  static Wakes* instance_;
  int users_ = 0;
  QTimer timer_;
};

Wakes* Wakes::instance_ = nullptr;

}  // namespace

SharedTimer::SharedTimer(QObject* parent, int leeway_ms) : QObject(parent) {
  Wakes& w = Wakes::acquire();
  job_ = w.schedule.add(WakeSchedule::Us(leeway_ms) * 1000);
  w.timers[job_] = this;
}

SharedTimer::~SharedTimer() {
  Wakes& w = Wakes::current();
  w.schedule.remove(job_);
  w.timers.erase(job_);
  w.arm();
  w.release();
}

void SharedTimer::start(int ms) {
  interval_ = ms;
  start();
}

void SharedTimer::start() {
  Wakes& w = Wakes::current();
  w.schedule.start(job_, WakeSchedule::Us(interval_) * 1000, now_us());
  w.arm();
}

void SharedTimer::stop() {
  Wakes& w = Wakes::current();
  w.schedule.stop(job_);
  w.arm();
}

bool SharedTimer::isActive() const { return Wakes::current().schedule.active(job_); }

}  // namespace orv
