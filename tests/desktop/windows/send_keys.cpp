// A Windows test program: strikes a key chord the way Windows sees keys, through
// SendInput, for a program that reads the key state with GetAsyncKeyState. Under
// Wine that state follows only keys that reach Wine, not X key events sent to
// another X window, so the desktop tests press keys with this.
//
//   send_keys KEY...   presses the keys in order, holds them, releases them in
//                      reverse; KEY: esc, ctrl, alt, shift, or one letter.
// Exit code 0 when every event was taken, 1 otherwise, 2 for a bad KEY.

#include <windows.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace {

// Several of the key watcher's polls (HardKeyWatcher::POLL_MS apart), so a poll
// sees the chord.
const DWORD HOLD_MS = 200;

WORD virtual_key(const char* name) {
  static const struct {
    const char* name;
    WORD vk;
  } keys[] = {{"esc", VK_ESCAPE}, {"ctrl", VK_CONTROL}, {"alt", VK_MENU}, {"shift", VK_SHIFT}};
  for (const auto& k : keys)
    if (std::strcmp(name, k.name) == 0) return k.vk;
  if (std::strlen(name) == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
    return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
  return 0;
}

INPUT key_event(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

bool send(INPUT in) { return SendInput(1, &in, sizeof(INPUT)) == 1; }

}  // namespace

int main(int argc, char** argv) {
  std::vector<WORD> chord;
  for (int i = 1; i < argc; ++i) {
    WORD vk = virtual_key(argv[i]);
    if (vk == 0) return 2;
    chord.push_back(vk);
  }
  bool ok = true;
  for (WORD vk : chord) {
    ok = send(key_event(vk, false)) && ok;
    Sleep(50);
  }
  Sleep(HOLD_MS);
  for (auto it = chord.rbegin(); it != chord.rend(); ++it) {
    ok = send(key_event(*it, true)) && ok;
    Sleep(50);
  }
  return ok ? 0 : 1;
}
