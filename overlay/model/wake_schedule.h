#pragma once
// When the program's repeating jobs run, so that it wakes as seldom as their
// periods allow. Each job has a period and a leeway: a job with leeway may run
// up to that much before or after its due time, on a wake-up that another job
// needs anyway, instead of waking the program on its own. So a 45 ms job with
// half a frame of leeway rides on the 16 ms frames while they run (one wake-up
// per frame for both), and keeps its exact period when it runs alone. Due
// times stay on each job's own grid (start + k * period), so its average
// period stays exact too. Plain C++, no Qt: the timer that drives it is
// SharedTimer.

#include <cstdint>
#include <vector>

namespace orv {

class WakeSchedule {
 public:
  using Us = int64_t;  // microseconds on a monotonic clock

  // Jobs due within this of a wake-up run on it. Qt's timers count whole
  // milliseconds, so two jobs of one period started in the same millisecond
  // share every wake-up.
  static constexpr Us TOGETHER_US = 1000;

  // A new job, stopped; the id stays valid until remove.
  int add(Us leeway);
  void remove(int job);
  // First due at now + period; a running job starts over.
  void start(int job, Us period, Us now);
  void stop(int job);
  bool active(int job) const;

  // When to wake next: the latest due time that keeps every running job within
  // its leeway; -1 when no job runs.
  Us next_wake() const;
  // The jobs to run on a wake-up at `now`, in the order they were added; each
  // moves on to its next due time. A job late by a whole period or more does
  // not make up what it missed: its next due time is a period from now.
  std::vector<int> take_due(Us now);

 private:
  struct Job {
    bool used = false;
    bool active = false;
    Us leeway = 0;
    Us period = 0;
    Us due = 0;
    uint64_t added = 0;  // when it was added, counted
  };
  std::vector<Job> jobs_;
  uint64_t added_ = 0;
};

}  // namespace orv
