// Platforms without a known connection table: the watch is off for the run.
#include "watch/connection_lister.h"

namespace orv {

std::unique_ptr<ConnectionLister> make_connection_lister() { return nullptr; }

}  // namespace orv
