#include "watch/connection_owner.h"

#include <algorithm>

namespace orv {

std::string owner_text(std::string_view program, std::string_view other_user) {
  std::string out(program);
  if (other_user.empty()) return out;
  if (!out.empty()) out += " (";
  out += "user ";
  out += other_user;
  if (!program.empty()) out += ")";
  return out;
}

std::string ConnectionOwners::owner_of(std::string_view address, int port,
                                       const SocketHolder& holder) {
  if (!holder.known()) return "";
  Entry& e = entry_for(address, port);
  // Taken before this entry forgets its own: the process that held the old
  // socket on this address and port may well hold the new one.
  const std::vector<int64_t> likely = likely_holders();
  // Another socket on the same address and port: where the old one was found
  // says nothing of it.
  if (e.holder != holder) {
    e.holder = holder;
    e.hint = OwnerHint{};
  }
  return look_up_owner(holder, e.hint, likely);
}

std::vector<int64_t> ConnectionOwners::likely_holders() const {
  std::vector<const Entry*> recent;
  for (const Entry& e : entries_)
    if (e.hint.pid >= 0) recent.push_back(&e);
  std::sort(recent.begin(), recent.end(),
            [](const Entry* a, const Entry* b) { return a->used > b->used; });
  std::vector<int64_t> pids;
  for (const Entry* e : recent) {
    if (pids.size() == LIKELY_HOLDERS) break;
    if (std::find(pids.begin(), pids.end(), e->hint.pid) == pids.end()) pids.push_back(e->hint.pid);
  }
  return pids;
}

ConnectionOwners::Entry& ConnectionOwners::entry_for(std::string_view address, int port) {
  ++asked_;
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.port == port && e.address == address; });
  if (it == entries_.end()) {
    if (entries_.size() < MAX_ENTRIES) {
      entries_.push_back(Entry{});
      it = entries_.end() - 1;
    } else {
      it = std::min_element(entries_.begin(), entries_.end(),
                            [](const Entry& a, const Entry& b) { return a.used < b.used; });
    }
    *it = Entry{std::string(address), port, SocketHolder{}, OwnerHint{}, 0};
  }
  it->used = asked_;
  return *it;
}

}  // namespace orv
