// The Windows key state (GetAsyncKeyState) read through the KeyState interface,
// as the key watcher reads it. Plain C++, so it runs under Wine with the Qt-free
// parts; there, key presses are injected with SendInput into Wine's own desktop.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "overlay/platform/key_state.h"

namespace orv {

namespace {

const struct {
  const char* name;
  int code;
} KEYS[] = {{"Esc", vk::ESC}, {"Ctrl", vk::CTRL}, {"Alt", vk::ALT}, {"P", vk::P}};

bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Presses keys with SendInput and releases whatever is still down at the end.
class InjectedKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // On a real desktop the presses would reach the focused window.
    if (!under_wine()) GTEST_SKIP() << "injects key presses; runs under Wine only";
  }
  void TearDown() override {
    while (!held_.empty()) release(held_.back());
  }
  void press(WORD vk) {
    send(vk, 0);
    held_.push_back(vk);
  }
  void release(WORD vk) {
    send(vk, KEYEVENTF_KEYUP);
    for (auto it = held_.begin(); it != held_.end(); ++it)
      if (*it == vk) {
        held_.erase(it);
        break;
      }
  }

 private:
  static void send(WORD vk, DWORD flags) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = flags;
    ASSERT_EQ(SendInput(1, &in, sizeof in), 1u);
  }
  std::vector<WORD> held_;
};

TEST(KeyStateWindows, NothingDownWhenNoKeyIsPressed) {
  std::unique_ptr<KeyState> keys = make_key_state();
  const KeySnapshot down = keys->read();
  for (const auto& k : KEYS) EXPECT_FALSE(down.is_down(k.code)) << k.name;
}

// Each key, pressed by either of its physical keys where there are two: seen
// down while held (Windows then also sets the "pressed since" bit, which must
// not hide it), and up once released; the other keys stay up.
TEST_F(InjectedKeys, EachKeyIsDownWhileHeld) {
  static const struct {
    const char* name;
    WORD press;  // the physical key sent
    int code;    // the code the watcher asks for
  } cases[] = {
      {"Esc", VK_ESCAPE, vk::ESC},          {"P", 'P', vk::P},
      {"left Ctrl", VK_LCONTROL, vk::CTRL}, {"right Ctrl", VK_RCONTROL, vk::CTRL},
      {"left Alt", VK_LMENU, vk::ALT},      {"right Alt", VK_RMENU, vk::ALT},
  };
  std::unique_ptr<KeyState> keys = make_key_state();
  for (const auto& c : cases) {
    press(c.press);
    const KeySnapshot held = keys->read();
    EXPECT_TRUE(held.is_down(c.code)) << c.name;
    for (const auto& k : KEYS) {
      if (k.code == c.code) continue;
      EXPECT_FALSE(held.is_down(k.code)) << c.name << " with " << k.name;
    }
    release(c.press);
    EXPECT_FALSE(keys->read().is_down(c.code)) << c.name << " released";
  }
}

TEST_F(InjectedKeys, ChordHeldTogether) {
  std::unique_ptr<KeyState> keys = make_key_state();
  press('P');
  press(VK_LCONTROL);
  press(VK_RMENU);
  const KeySnapshot chord = keys->read();
  EXPECT_TRUE(chord.is_down(vk::CTRL) && chord.is_down(vk::ALT) && chord.is_down(vk::P));
  release(VK_LCONTROL);
  const KeySnapshot broken = keys->read();
  EXPECT_FALSE(broken.is_down(vk::CTRL));
  EXPECT_TRUE(broken.is_down(vk::ALT) && broken.is_down(vk::P));
}

}  // namespace

}  // namespace orv
