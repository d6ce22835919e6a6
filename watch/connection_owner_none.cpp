// Platforms without a known connection table have no holders to name.
#include "watch/connection_owner.h"

namespace orv {

std::string look_up_owner(const SocketHolder&, OwnerHint&, const std::vector<int64_t>&) {
  return "";
}

}  // namespace orv
