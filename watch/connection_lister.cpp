#include "watch/connection_lister.h"

namespace orv {

namespace {
std::unique_ptr<ConnectionLister>& settled() {
  static std::unique_ptr<ConnectionLister> lister;
  return lister;
}
}  // namespace

void settle_connection_lister() { settled() = make_connection_lister(); }

ConnectionLister* connection_lister() { return settled().get(); }

}  // namespace orv
