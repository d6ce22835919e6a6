#include <cstdlib>

#include "core/environment.h"

namespace orv {

std::optional<std::string> environment_value(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

}  // namespace orv
