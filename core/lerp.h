#pragma once

namespace orv {

// Linear interpolation; t is not clamped, so the easing code can overshoot on purpose.
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace orv
