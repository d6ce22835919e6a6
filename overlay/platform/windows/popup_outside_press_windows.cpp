#include <windows.h>

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "overlay/platform/popup_outside_press.h"

namespace orv {

namespace {

HHOOK hook = nullptr;
QPointer<QWidget> watched;

LRESULT CALLBACK on_mouse(int code, WPARAM msg, LPARAM data) {
  if (code == HC_ACTION && watched &&
      (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN)) {
    const POINT pt = reinterpret_cast<const MSLLHOOKSTRUCT*>(data)->pt;
    RECT r;
    // Note: queued, because the system ends a low-level hook that keeps it waiting.
    if (GetWindowRect(reinterpret_cast<HWND>(watched->winId()), &r) && !PtInRect(&r, pt))
      QMetaObject::invokeMethod(watched.data(), &QWidget::close, Qt::QueuedConnection);
  }
  return CallNextHookEx(hook, code, msg, data);
}

}  // namespace

void close_on_press_outside(QWidget& popup) {
  watched = &popup;
  if (!hook) hook = SetWindowsHookExW(WH_MOUSE_LL, on_mouse, GetModuleHandleW(nullptr), 0);
  QObject::connect(&popup, &QObject::destroyed, [] {
    if (hook) UnhookWindowsHookEx(hook);
    hook = nullptr;
  });
}

}  // namespace orv
