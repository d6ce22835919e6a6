#include <windows.h>

#include "overlay/platform/key_state.h"

namespace orv {

namespace {

// GetAsyncKeyState reads the asynchronous key state of the whole session; it
// does not consume the key, so the focused application still gets it.
class AsyncKeys final : public KeyState {
 public:
  KeySnapshot read() override {
    KeySnapshot keys;
    for (int code : vk::WATCHED) {
      // Note: only the high bit means "down now"; the low bit says "pressed
      // since the last call" and would make a single press look held.
      if (static_cast<unsigned short>(GetAsyncKeyState(code)) & 0x8000) keys.set_down(code);
    }
    return keys;
  }
};

}  // namespace

std::unique_ptr<KeyState> make_key_state() { return std::make_unique<AsyncKeys>(); }

}  // namespace orv
