#pragma once
// A connection lister that plays back a fixed table, and can break off part-way
// (by returning false or by throwing) or run something while it lists.

#include <cstddef>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "watch/connection_lister.h"

namespace orv::testing {

struct ScriptedConnection {
  std::string address;
  int port = 443;
  bool established = true;
  bool has_remote = true;
  SocketHolder holder{};
};

class ScriptedLister final : public ConnectionLister {
 public:
  enum class BreakOff { by_false, by_throw };

  std::vector<ScriptedConnection> table;
  std::size_t break_after = std::numeric_limits<std::size_t>::max();
  BreakOff break_off = BreakOff::by_false;
  std::function<void()> while_listing;  // runs after the last entry visited
  int calls = 0;

  bool list(const ConnectionVisitor& visit) override {
    ++calls;
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (i == break_after) {
        if (while_listing) while_listing();
        if (break_off == BreakOff::by_throw) throw std::runtime_error("table gone");
        return false;
      }
      const ScriptedConnection& c = table[i];
      ConnectionEntry e;
      e.established = c.established;
      e.has_remote = c.has_remote;
      e.address = c.address;
      e.port = c.port;
      e.holder = c.holder;
      visit(e);
    }
    if (while_listing) while_listing();
    return true;
  }
};

}  // namespace orv::testing
