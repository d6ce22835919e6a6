#pragma once
// The wall clock every timed action reads, and the seam that lets tests set it.
//
// The companion deliberately uses the wall clock (system time since the Unix
// epoch), not a monotonic one: the pattern store keeps wall-clock seconds in its
// file, and the companion's millisecond timings must agree with them. After the
// clock is set back, time differences against stored times go negative and the
// gated actions simply wait.

#include <cstdint>
#include <ctime>

namespace orv {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the Unix epoch, with fraction.
  virtual double wall_seconds() const = 0;
  // Broken-down local time for a wall-clock reading.
  virtual std::tm local_time(double seconds) const = 0;
};

// The real system clock and local time zone.
Clock& system_clock();

// The clock in force: the system clock unless a test installed another.
Clock& current_clock();
// Installs a clock for tests; nullptr restores the system clock.
void set_clock(Clock* clock);

// Wall-clock seconds with fraction, from the clock in force.
double wall_seconds();
// Wall-clock milliseconds: the seconds times 1000, truncated toward zero.
int64_t now_ms();
// The local date and time now.
std::tm local_now();

}  // namespace orv
