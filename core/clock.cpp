#include "core/clock.h"

#include <chrono>

namespace orv {
namespace {

class SystemClock final : public Clock {
 public:
  double wall_seconds() const override {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
  }
  std::tm local_time(double seconds) const override {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm out{};
#ifdef _WIN32
    localtime_s(&out, &t);
#else
    localtime_r(&t, &out);
#endif
    return out;
  }
};

Clock* g_clock = nullptr;

}  // namespace

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

Clock& current_clock() { return g_clock ? *g_clock : system_clock(); }

void set_clock(Clock* clock) { g_clock = clock; }

double wall_seconds() { return current_clock().wall_seconds(); }

int64_t now_ms() { return static_cast<int64_t>(wall_seconds() * 1000.0); }

std::tm local_now() {
  Clock& c = current_clock();
  return c.local_time(c.wall_seconds());
}

}  // namespace orv
