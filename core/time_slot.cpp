/*
 * Tests the local hour against half-open ranges in turn; what none catches, such as 22 to 4, is
 * night.
 */
#include "core/time_slot.h"

#include "core/clock.h"

namespace orv {

const char* time_slot_for_hour(int hour) {
  if (hour >= 5 && hour < 11) return "morning";
  if (hour >= 11 && hour < 17) return "day";
  if (hour >= 17 && hour < 22) return "evening";
  return "night";
}

std::string time_slot() { return time_slot_for_hour(local_now().tm_hour); }

}  // namespace orv
