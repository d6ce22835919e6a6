// A Windows test program: an ordinary application window, the one the user is
// working in, to show what another program does to it. It takes the foreground
// at start and appends one line per event to LOG:
//
//   ready                 shown and in the foreground
//   press L|M|R X Y       a button press it received, in screen pixels
//   foreground 0|1        it lost or got back the foreground
//   focus 0|1             it lost or got back the keyboard focus
//
//   witness X Y W H LOG   the window's place and size, in screen pixels
// Exit code 2 for bad arguments, 1 when the window cannot be made.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

FILE* out = nullptr;
HWND self = nullptr;
bool in_front = false;

// How often the foreground is looked at: the foreground can change without a
// message to this window (another window of this thread is never involved).
const UINT POLL_MS = 50;

void note(const char* fmt, int a = 0, int b = 0, int c = 0) {
  std::fprintf(out, fmt, a, b, c);
  std::fputc('\n', out);
  std::fflush(out);
}

void poll_foreground() {
  const bool now = GetForegroundWindow() == self;
  if (now != in_front) note("foreground %d", now);
  in_front = now;
}

void pressed(char button, LPARAM lp) {
  POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ClientToScreen(self, &p);
  note("press %c %d %d", button, p.x, p.y);
}

LRESULT CALLBACK on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN: pressed('L', lp); return 0;
    case WM_MBUTTONDOWN: pressed('M', lp); return 0;
    case WM_RBUTTONDOWN: pressed('R', lp); return 0;
    case WM_SETFOCUS: note("focus 1"); return 0;
    case WM_KILLFOCUS: note("focus 0"); return 0;
    case WM_TIMER: poll_foreground(); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  out = std::fopen(argv[5], "a");
  if (!out || w <= 0 || h <= 0) return 2;

  WNDCLASSW wc{};
  wc.lpfnWndProc = on_message;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Mid grey: neither the orb's white dot nor its ring colour.
  wc.hbrBackground = CreateSolidBrush(RGB(128, 128, 128));
  wc.lpszClassName = L"witness";
  if (!RegisterClassW(&wc)) return 1;
  // A plain popup rather than a framed window: its client area is exactly the
  // given rectangle, with or without a window manager.
  self = CreateWindowExW(WS_EX_APPWINDOW, wc.lpszClassName, L"witness", WS_POPUP | WS_VISIBLE, x, y,
                         w, h, nullptr, nullptr, wc.hInstance, nullptr);
  if (!self) return 1;
  SetForegroundWindow(self);
  SetFocus(self);
  SetTimer(self, 1, POLL_MS, nullptr);
  poll_foreground();
  note("ready");

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
