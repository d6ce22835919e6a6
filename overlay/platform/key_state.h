#pragma once
// The system-wide down state of the watched keys, whatever window has the focus.
// Reading it never takes a key away from the focused application. Plain C++, no
// Qt, so the Windows implementation builds and runs on its own.

#include <bitset>
#include <memory>

namespace orv {

// Keys are named by their Windows virtual-key codes on every platform.
namespace vk {
constexpr int ESC = 0x1B;
constexpr int CTRL = 0x11;  // either side
constexpr int ALT = 0x12;   // either side
constexpr int P = 0x50;
// The keys a reading holds, in the order the key watcher looks at them.
constexpr int WATCHED[] = {ESC, CTRL, ALT, P};
}  // namespace vk

// The down state of the watched keys at one moment.
class KeySnapshot {
 public:
  bool is_down(int code) const { return code >= 0 && code < CODES && down_[code]; }
  void set_down(int code) {
    if (code >= 0 && code < CODES) down_.set(code);
  }

 private:
  static constexpr int CODES = 256;  // virtual-key codes are one byte
  std::bitset<CODES> down_;
};

class KeyState {
 public:
  virtual ~KeyState() = default;
  // The watched keys as they are now, read in one pass so that the keys of one
  // poll are seen at (nearly) one moment and cost one request of the system.
  virtual KeySnapshot read() = 0;
};

// The platform's key state; where the platform gives no way to read it (no X
// connection on Linux), one on which no key is ever down.
std::unique_ptr<KeyState> make_key_state();

// A key state on which no key is ever down.
std::unique_ptr<KeyState> make_no_key_state();

}  // namespace orv
