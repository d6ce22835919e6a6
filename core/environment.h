#pragma once
// Reading the environment, one implementation per platform; values are UTF-8.

#include <optional>
#include <string>

namespace orv {

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environment_value(const char* name);

}  // namespace orv
