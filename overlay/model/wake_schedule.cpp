#include "overlay/model/wake_schedule.h"

#include <algorithm>

namespace orv {

int WakeSchedule::add(Us leeway) {
  auto free = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.used; });
  if (free == jobs_.end()) free = jobs_.insert(jobs_.end(), Job{});
  *free = Job{};
  free->used = true;
  free->leeway = leeway;
  free->added = added_++;
  return static_cast<int>(free - jobs_.begin());
}

void WakeSchedule::remove(int job) { jobs_[job] = Job{}; }

void WakeSchedule::start(int job, Us period, Us now) {
  Job& j = jobs_[job];
  j.active = true;
  j.period = std::max<Us>(period, 0);
  j.due = now + j.period;
}

void WakeSchedule::stop(int job) { jobs_[job].active = false; }

bool WakeSchedule::active(int job) const { return jobs_[job].active; }

WakeSchedule::Us WakeSchedule::next_wake() const {
  Us latest = -1;
  for (const Job& j : jobs_)
    if (j.active && (latest < 0 || j.due + j.leeway < latest)) latest = j.due + j.leeway;
  Us wake = -1;
  for (const Job& j : jobs_)
    if (j.active && j.due <= latest) wake = std::max(wake, j.due);
  return wake;
}

std::vector<int> WakeSchedule::take_due(Us now) {
  std::vector<int> due;
  for (size_t i = 0; i < jobs_.size(); ++i) {
    Job& j = jobs_[i];
    if (!j.active || j.due - std::max(j.leeway, TOGETHER_US) > now) continue;
    due.push_back(static_cast<int>(i));
    j.due += j.period;
    if (j.due <= now) j.due = now + j.period;
  }
  // Ids are reused, so their order is not the order of adding.
  std::sort(due.begin(), due.end(),
            [this](int a, int b) { return jobs_[a].added < jobs_[b].added; });
  return due;
}

}  // namespace orv
