#pragma once
// A settable wall clock for tests. Installed on construction, removed on
// destruction, so a test cannot leave it behind.

#include <ctime>

#include "core/clock.h"

namespace orv::testing {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(double seconds = 1'700'000'000.0) : seconds_(seconds) { set_clock(this); }
  ~FakeClock() override { set_clock(nullptr); }
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  double wall_seconds() const override { return seconds_; }
  // Local time is the clock's own reading taken as UTC, so tests need no time zone.
  std::tm local_time(double seconds) const override {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
#ifdef _WIN32
    gmtime_s(&out, &t);
#else
    gmtime_r(&t, &out);
#endif
    return out;
  }

  void set(double seconds) { seconds_ = seconds; }
  void advance(double seconds) { seconds_ += seconds; }
  void advance_ms(long long ms) { seconds_ += ms / 1000.0; }
  // Afterwards now_ms() reads exactly `ms`: the clock is set half a millisecond
  // in, so the truncation to whole milliseconds cannot fall one short.
  void set_ms(long long ms) { seconds_ = (ms + 0.5) / 1000.0; }
  // Sets the clock to the given day and time, read as UTC.
  void set_utc(int year, int month, int day, int hour, int minute, int second);

 private:
  double seconds_;
};

inline void FakeClock::set_utc(int year, int month, int day, int hour, int minute, int second) {
  // Days from civil, proleptic Gregorian (Howard Hinnant's algorithm).
  int y = year - (month <= 2);
  int era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  long long days = static_cast<long long>(era) * 146097 + static_cast<long long>(doe) - 719468;
  seconds_ = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
}

}  // namespace orv::testing
