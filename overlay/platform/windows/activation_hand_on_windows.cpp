#include "overlay/platform/windows/activation_hand_on_windows.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>

namespace orv {

namespace {

// The mark of a Qt window that refuses the activation, kept with the window.
const wchar_t* const REFUSES = L"OrvaluneRefusesActivation";

UINT hand_on_message() {
  static const UINT message = RegisterWindowMessageW(L"OrvaluneHandOnActivation");
  return message;
}

// Whether `w` is a window the system could activate in the program's place.
bool can_take_it(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == GetCurrentProcessId()) return false;
  const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
  const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
  return (style & WS_VISIBLE) && !(style & (WS_DISABLED | WS_MINIMIZE | WS_CHILD)) &&
         !(ex & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW));
}

void hand_on(HWND hwnd) {
  // Another window may have been activated meanwhile: that one stays.
  if (GetForegroundWindow() != hwnd) return;
  HWND next = GetWindow(hwnd, GW_HWNDNEXT);
  while (next && !can_take_it(next)) next = GetWindow(next, GW_HWNDNEXT);
  if (next && SetForegroundWindow(next)) return;
  SetActiveWindow(nullptr);
}

class RefusalFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray&, void* message, long* result) override {
    const MSG* m = static_cast<const MSG*>(message);
    if (!m->hwnd || !GetPropW(m->hwnd, REFUSES)) return false;
    if (m->message == WM_NCDESTROY) {
      RemovePropW(m->hwnd, REFUSES);
      return false;
    }
    if (!hand_on_activation(m->hwnd, m->message, m->wParam)) return false;
    // Note: no result to give for a posted message, taken from the queue.
    if (result) *result = 0;
    return true;
  }
};

}  // namespace

bool hand_on_activation(HWND hwnd, UINT msg, WPARAM wp) {
  if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) {
    // Posted: activating another window while this one's activation is still
    // being handled would tangle the two.
    PostMessageW(hwnd, hand_on_message(), 0, 0);
    return false;
  }
  if (msg != hand_on_message()) return false;
  hand_on(hwnd);
  return true;
}

void refuse_activation(HWND hwnd) {
  static RefusalFilter filter;
  static const bool installed = [] {
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    return true;
  }();
  (void)installed;
  SetPropW(hwnd, REFUSES, reinterpret_cast<HANDLE>(1));
}

}  // namespace orv
