#include "overlay/platform/windows/core_input_windows.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "overlay/platform/windows/activation_hand_on_windows.h"

namespace orv {

namespace {

const wchar_t CLASS_NAME[] = L"OrvaluneCore";

// The faintest a layered window can be and still be hit-tested.
const BYTE HIT_TESTABLE_ALPHA = 1;

struct Press {
  UINT msg;
  QEvent::Type type;
  Qt::MouseButton button;
};
const Press PRESSES[] = {
    {WM_LBUTTONDOWN, QEvent::MouseButtonPress, Qt::LeftButton},
    {WM_LBUTTONUP, QEvent::MouseButtonRelease, Qt::LeftButton},
    {WM_MBUTTONDOWN, QEvent::MouseButtonPress, Qt::MiddleButton},
    {WM_MBUTTONUP, QEvent::MouseButtonRelease, Qt::MiddleButton},
    {WM_RBUTTONDOWN, QEvent::MouseButtonPress, Qt::RightButton},
    {WM_RBUTTONUP, QEvent::MouseButtonRelease, Qt::RightButton},
};

const wchar_t* core_class() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;  // each window's own is set on creation
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = CLASS_NAME;
    return RegisterClassW(&wc) != 0;
  }();
  return registered ? CLASS_NAME : nullptr;
}

// The rows' bounding box.
QRect bounds(const QVector<QRect>& rows) {
  QRect out;
  for (const QRect& r : rows) out |= r;
  return out;
}

// Whether `rows`, moved by `by`, are the rows of `shape`.
bool same_shape(const QVector<QRect>& rows, QPoint by, const std::vector<QRect>& shape) {
  if (static_cast<std::size_t>(rows.size()) != shape.size()) return false;
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].translated(by) != shape[static_cast<std::size_t>(i)]) return false;
  return true;
}

HRGN to_hrgn(const std::vector<QRect>& rows) {
  HRGN out = CreateRectRgn(0, 0, 0, 0);
  for (const QRect& r : rows) {
    HRGN one = CreateRectRgn(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    CombineRgn(out, out, one, RGN_OR);
    DeleteObject(one);
  }
  return out;
}

}  // namespace

CoreInputWindows::CoreInputWindows(QWidget& layer) : layer_(layer) {
  // Note: both made at once, before the layer is first shown, and shown on
  // the first placement for good: one not needed takes an empty region
  // instead of being hidden. Wine raises the X window of a window made or
  // shown later above every other (and lowers none to follow the system's
  // order), and a core window above the layer hides the orb there: it shows
  // opaque without a compositor.
  for (Core& c : cores_) {
    // Topmost, in no taskbar, never activated.
    c.hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                             core_class(), L"", WS_POPUP, c.box.x(), c.box.y(), c.box.width(),
                             c.box.height(), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!c.hwnd) continue;
    SetLayeredWindowAttributes(c.hwnd, 0, HIT_TESTABLE_ALPHA, LWA_ALPHA);
    SetWindowLongPtrW(c.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(c.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&on_message));
  }
}

CoreInputWindows::~CoreInputWindows() {
  for (Core& c : cores_)
    if (c.hwnd) DestroyWindow(c.hwnd);
}

void CoreInputWindows::place(const QVector<QRect> (&cores)[2], QPoint origin) {
  origin_ = origin;
  for (int i = 0; i < 2; ++i) place_one(cores_[i], cores[i], origin);
}

void CoreInputWindows::place_one(Core& core, const QVector<QRect>& rows, QPoint origin) {
  if (!core.hwnd) return;
  const QRect local = bounds(rows);
  if (!core.shown || !same_shape(rows, -local.topLeft(), core.shape)) {
    core.shape.assign(rows.begin(), rows.end());
    for (QRect& r : core.shape) r.translate(-local.topLeft());
    // The system owns the region from here on. An empty one takes no press.
    SetWindowRgn(core.hwnd, to_hrgn(core.shape), FALSE);
  }
  // Placed right beneath the layer on every move: a window raised in between
  // would otherwise take the presses meant for the core.
  const QRect box = rows.isEmpty() ? core.box : local.translated(origin);
  if (core.shown && box == core.box) return;
  UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  if (box.size() == core.box.size()) flags |= SWP_NOSIZE;
  if (!core.shown) flags |= SWP_SHOWWINDOW;
  SetWindowPos(core.hwnd, reinterpret_cast<HWND>(layer_.winId()), box.x(), box.y(), box.width(),
               box.height(), flags);
  core.box = box;
  core.shown = true;
}

void CoreInputWindows::forward(HWND hwnd, UINT msg, LPARAM lp) {
  const Press* press = nullptr;
  for (const Press& p : PRESSES)
    if (p.msg == msg) press = &p;
  if (!press) return;
  POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
  ClientToScreen(hwnd, &at);
  // Handed to the layer as Qt would hand a press on it: the application's
  // filters (the right press that opens the ON/OFF popup) see it the same way.
  const QPointF local =
      QPointF(at.x - origin_.x(), at.y - origin_.y()) / layer_.devicePixelRatioF();
  const QPointF global = QPointF(layer_.mapToGlobal(QPoint(0, 0))) + local;
  const Qt::MouseButtons held =
      press->type == QEvent::MouseButtonPress ? Qt::MouseButtons(press->button) : Qt::NoButton;
  QMouseEvent e(press->type, local, global, press->button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(&layer_, &e);
}

LRESULT CALLBACK CoreInputWindows::on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // A press must leave the user's window active, with the keyboard focus;
  // and so must Wine, which activates a core window all the same.
  if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  if (hand_on_activation(hwnd, msg, wp)) return 0;
  auto* self = reinterpret_cast<CoreInputWindows*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONUP) {
    self->forward(hwnd, msg, lp);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace orv
