/*
 * Keeps a bounded list of findings, newest at the front, and formats endpoints as text.
 */
#include "overlay/model/recent_findings.h"

#include <algorithm>

namespace orv {

void RecentFindings::add(RecentFinding f) {
  list_.push_front(std::move(f));
  // Each add grows the list by one, so a single pop is enough to restore the limit.
  if (list_.size() > static_cast<size_t>(KEPT)) list_.pop_back();
}

bool RecentFindings::any_owner() const {
  return std::any_of(list_.begin(), list_.end(),
                     [](const RecentFinding& f) { return !f.owner.isEmpty(); });
}

QString endpoint_text(const QString& address, int port) {
  const QString host = address.contains(':') ? '[' + address + ']' : address;
  return host + ':' + QString::number(port);
}

}  // namespace orv
