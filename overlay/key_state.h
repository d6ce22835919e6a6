#pragma once
// The system-wide down state of a key, whatever window has the focus. Reading it
// never takes the key away from the focused application. Plain C++, no Qt, so
// the Windows implementation builds and runs on its own.

#include <memory>

// Keys are named by their Windows virtual-key codes on every platform.
namespace vk {
constexpr int ESC = 0x1B;
constexpr int CTRL = 0x11;  // either side
constexpr int ALT = 0x12;   // either side
constexpr int P = 0x50;
}  // namespace vk

class KeyState {
 public:
  virtual ~KeyState() = default;
  // True while the key with virtual-key code `code` is held down.
  virtual bool is_down(int code) = 0;
};

// The platform's key state; where the platform gives no way to read it (no X
// connection on Linux), one on which no key is ever down.
std::unique_ptr<KeyState> make_key_state();

// A key state on which no key is ever down.
std::unique_ptr<KeyState> make_no_key_state();
