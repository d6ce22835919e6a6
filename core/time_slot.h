#pragma once
#include <string>

namespace orv {

// "morning" (5-10 h), "day" (11-16 h), "evening" (17-21 h) or "night", from the
// local hour of the clock in force.
std::string time_slot();
// The same for a given hour 0-23.
const char* time_slot_for_hour(int hour);

}  // namespace orv
