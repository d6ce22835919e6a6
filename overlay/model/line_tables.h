#pragma once
// The companion's fixed lines: greetings and patrol lines per time slot, and the
// chatter lines spoken while it follows the pointer. Rich-text fragments, UTF-8.

#include <array>
#include <string>

namespace orv {

// The five chatter lines.
extern const std::array<const char*, 5> SAY_LINES;

// The greeting for a time slot ("morning", "day", "evening", "night").
const char* greeting_for(const std::string& slot);
// The five patrol lines of a time slot.
const std::array<const char*, 5>& patrol_lines_for(const std::string& slot);

}  // namespace orv
