#pragma once
// The guard state: what the connection watch's latest findings make of the
// companion. Its colours, breathing and patrol prefix are in orb_look.h; its
// text ("guard", "warn", "alert") is only for what is shown or logged.

namespace orv {

enum class GuardState { guard, warn, alert };

// "guard", "warn" or "alert".
const char* state_text(GuardState state);

// `state` where it is one of the three, else guard: a value that names none of
// them (cast from a number) is never kept.
GuardState coerce_state(GuardState state);

}  // namespace orv
