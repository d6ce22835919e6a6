#include "overlay/platform/key_state.h"

namespace orv {

namespace {

class NoKeys final : public KeyState {
 public:
  KeySnapshot read() override { return KeySnapshot(); }
};

}  // namespace

std::unique_ptr<KeyState> make_no_key_state() { return std::make_unique<NoKeys>(); }

}  // namespace orv
