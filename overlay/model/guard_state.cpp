/*
 * Folds a state value onto the three known ones before naming it, so a number cast from outside
 * them reads as guard.
 */
#include "overlay/model/guard_state.h"

namespace orv {

const char* state_text(GuardState state) {
  switch (coerce_state(state)) {
    case GuardState::warn: return "warn";
    case GuardState::alert: return "alert";
    case GuardState::guard: break;
  }
  return "guard";
}

GuardState coerce_state(GuardState state) {
  return state == GuardState::warn || state == GuardState::alert ? state : GuardState::guard;
}

}  // namespace orv
