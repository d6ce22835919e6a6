#pragma once
// How the companion looks: the orb's radii and pens, and each guard state's
// colours, breathing depth and patrol prefix. The painter, the drawn bounds and
// the hit target all read them here, so what is drawn, what is repainted and
// what takes a press cannot drift apart.

#include <QColor>

#include "overlay/model/guard_state.h"

namespace orv {

namespace orb {

constexpr double GLOW_AT_REST = 32;  // glow radius while the radius is at its base
constexpr double GLOW_GAIN = 6.0;    // glow radius gained per pixel the radius swings
constexpr double GLOW_GRADIENT_MIN = 10;
constexpr double RING_MIN = 9.0;  // the ring never shrinks below this radius
constexpr double RING_PEN = 2;
constexpr double DOT_RADIUS = 3;
constexpr double PULSE_GAP = 18;    // the pulse ring's least distance outside the ring
constexpr double PULSE_SWING = 10;  // and how much further it reaches at the top of a beat
constexpr double PULSE_PEN = 3;
// The antialiased edge: a shape touches up to one pixel beyond its outline.
constexpr double FRINGE = 1;

double glow_radius(double radius, double radius_base);
double ring_radius(double radius);
double pulse_radius(double ring, double phase);

// How far from an orb's centre it takes a press: the ring's disc at the ring's
// largest radius in any state, its pen and the fringe (17.2 for a base of 12).
// The glow and the pulse ring beyond it pass every click.
double core_reach(double radius_base);

}  // namespace orb

// The look of one guard state.
struct StateLook {
  QColor ring;                // also the base of the glow
  const char* text_colour;    // the bubble's text: the ring colour as #RRGGBB
  double amplitude;           // how far the radius swings either way while breathing
  bool pulse_ring;            // the extra ring that beats outside the orb
  const char* patrol_prefix;  // put before each patrol line ("" for none)
};

// The look of `state`; a value that names no state looks like guard.
const StateLook& look_of(GuardState state);

// The largest amplitude of any state.
double widest_amplitude();

}  // namespace orv
