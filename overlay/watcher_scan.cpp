#include "core/clock.h"
#include "overlay/watcher.h"

namespace {

std::string coerce_state(const std::string& st) {
  return st == "warn" || st == "alert" ? st : "guard";
}

}  // namespace

void Watcher::scan() {
  if (!visible_on) return;
}

void Watcher::_hold_state(const std::string& st, double hold_sec) {
  state = coerce_state(st);
  state_until = orv::wall_seconds() + hold_sec;
}

void Watcher::_set_state(const std::string& st) { state = coerce_state(st); }
