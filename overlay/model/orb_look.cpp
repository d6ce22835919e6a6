/*
 * Holds one constant look per guard state and the radius formulas that drawing and hit testing
 * share. A state is coerced before its look is picked, so an unknown value gets the guard look.
 */
#include "overlay/model/orb_look.h"

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

const StateLook GUARD{{56, 189, 248, 240}, "#38BDF8", 1.6, false, ""};
const StateLook WARN{{255, 215, 0, 240}, "#FFD700", 2.2, true, u8"<b>주의</b> · "};
const StateLook ALERT{{255, 140, 0, 240}, "#FF8C00", 3.2, true, u8"<b>경보</b> · "};

}  // namespace

const StateLook& look_of(GuardState state) {
  switch (coerce_state(state)) {
    case GuardState::warn: return WARN;
    case GuardState::alert: return ALERT;
    case GuardState::guard: break;
  }
  return GUARD;
}

double widest_amplitude() { return std::max({GUARD.amplitude, WARN.amplitude, ALERT.amplitude}); }

namespace orb {

double glow_radius(double radius, double radius_base) {
  return GLOW_AT_REST + (radius - radius_base) * GLOW_GAIN;
}

double ring_radius(double radius) { return std::max(RING_MIN, radius); }

double pulse_radius(double ring, double phase) {
  // The absolute sine beats twice per full turn of the phase and keeps the result 18 to 28 beyond
  // the ring.
  return ring + PULSE_GAP + std::fabs(std::sin(phase)) * PULSE_SWING;
}

// Taking the widest amplitude keeps the target the same size in every state and throughout a
// breath.
double core_reach(double radius_base) {
  return ring_radius(radius_base + widest_amplitude()) + RING_PEN / 2 + FRINGE;
}

}  // namespace orb

}  // namespace orv
