#include "overlay/model/wake_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace orv {

namespace {

using Us = WakeSchedule::Us;
constexpr Us MS = 1000;

struct Job {
  const char* name;
  Us period, leeway;
  Us start = 0;        // started at this time
  Us stop = -1;        // stopped at the first wake-up from this time on; -1: never
  Us busy_from = -1;   // the program is busy from here ...
  Us busy_until = -1;  // ... to here, and wakes no earlier
};

// Runs the schedule as its timer does, waking when it asks (or, while busy,
// at the end of it), and returns each job's run times and every wake-up.
struct Trace {
  std::map<std::string, std::vector<Us>> runs;
  std::vector<Us> wakes;
};

Trace simulate(const std::vector<Job>& jobs, Us until) {
  WakeSchedule s;
  std::vector<int> ids;
  for (const Job& j : jobs) ids.push_back(s.add(j.leeway));
  std::vector<bool> started(jobs.size(), false);
  Trace out;
  Us now = 0;
  for (;;) {
    for (size_t i = 0; i < jobs.size(); ++i)
      if (!started[i] && jobs[i].start <= now) {
        s.start(ids[i], jobs[i].period, jobs[i].start);
        started[i] = true;
      }
    Us wake = s.next_wake();
    for (size_t i = 0; i < jobs.size(); ++i)
      if (!started[i] && (wake < 0 || jobs[i].start < wake)) wake = jobs[i].start;
    if (wake < 0 || wake > until) break;
    for (const Job& j : jobs)
      if (j.busy_from >= 0 && wake >= j.busy_from && wake < j.busy_until) wake = j.busy_until;
    now = wake;
    const std::vector<int> due = s.take_due(now);
    if (!due.empty()) out.wakes.push_back(now);
    for (int id : due) {
      const size_t i = static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
      out.runs[jobs[i].name].push_back(now);
      if (jobs[i].stop >= 0 && now >= jobs[i].stop) s.stop(id);
    }
  }
  return out;
}

std::vector<Us> every(Us from, Us step, Us until) {
  std::vector<Us> v;
  for (Us t = from; t <= until; t += step) v.push_back(t);
  return v;
}

TEST(WakeSchedule, FramesTakeTheKeyPollAlongAndAlonePollKeepsItsTime) {
  const Us SEC = 1000 * MS;
  const Job frame{"frame", 16 * MS, 0}, sample{"sample", 16 * MS, 0, 300};
  const Job poll{"poll", 45 * MS, 8 * MS, 200};
  const struct {
    const char* name;
    std::vector<Job> jobs;
    std::vector<Us> wakes;  // empty: the frames' times
  } cases[] = {
      {"frame and sample started 0.3 ms apart share every wake-up", {frame, sample}, {}},
      {"the poll rides on the frames", {frame, sample, poll}, {}},
      {"the poll alone keeps its exact time", {poll}, every(200 + 45 * MS, 45 * MS, SEC)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Trace r = simulate(c.jobs, SEC);
    const std::vector<Us> frames = every(16 * MS, 16 * MS, SEC);
    EXPECT_EQ(r.wakes, c.wakes.empty() ? frames : c.wakes);
    for (const Job& j : c.jobs) {
      const std::vector<Us>& got = r.runs.at(j.name);
      // Once per period, each run within its leeway of its own grid.
      ASSERT_EQ(got.size(), size_t((SEC - j.start) / j.period)) << j.name;
      for (size_t k = 0; k < got.size(); ++k) {
        const Us due = j.start + Us(k + 1) * j.period;
        EXPECT_LE(std::abs(got[k] - due), std::max(j.leeway, WakeSchedule::TOGETHER_US))
            << j.name << " run " << k;
      }
    }
  }
}

TEST(WakeSchedule, StoppingTheFramesHandsThePollBackItsOwnTime) {
  // Frames stop at 500 ms (switched off): from then on the poll wakes at 45 ms
  // steps of its own grid again.
  const Trace r =
      simulate({{"frame", 16 * MS, 0, 0, 500 * MS}, {"poll", 45 * MS, 8 * MS}}, 1000 * MS);
  const std::vector<Us>& polls = r.runs.at("poll");
  std::vector<Us> late;
  for (Us t : polls)
    if (t > 520 * MS) late.push_back(t);
  EXPECT_EQ(late, every(540 * MS, 45 * MS, 1000 * MS));
}

TEST(WakeSchedule, ABusySpellIsNotMadeUp) {
  // Busy from 100 to 250 ms: one frame at 250 ms, then every 16 ms from there.
  const Trace r = simulate({{"frame", 16 * MS, 0, 0, -1, 100 * MS, 250 * MS}}, 300 * MS);
  const std::vector<Us> want = {16 * MS, 32 * MS,  48 * MS,  64 * MS,  80 * MS,
                                96 * MS, 250 * MS, 266 * MS, 282 * MS, 298 * MS};
  EXPECT_EQ(r.runs.at("frame"), want);
}

TEST(WakeSchedule, JobsDueTogetherRunInTheOrderTheyWereAdded) {
  // An id freed by an earlier job is reused by a later one.
  WakeSchedule s;
  const int gone = s.add(0);
  const int first = s.add(0);
  s.remove(gone);
  const int second = s.add(0);
  for (int job : {first, second}) s.start(job, 16 * MS, 0);
  EXPECT_EQ(s.take_due(16 * MS), (std::vector<int>{first, second}));
}

}  // namespace

}  // namespace orv
