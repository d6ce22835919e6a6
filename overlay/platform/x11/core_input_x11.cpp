#include "overlay/platform/x11/core_input_x11.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QX11Info>
#include <algorithm>

#include <xcb/shape.h>

namespace orv {

namespace {

// Every core window of the program (one per layer), for the stacking.
std::vector<std::pair<xcb_window_t, bool>> all_windows;  // window, mapped

Qt::MouseButton qt_button(uint8_t detail) {
  switch (detail) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    case 3: return Qt::RightButton;
    default: return Qt::NoButton;
  }
}

void set_mapped(xcb_window_t win, bool mapped) {
  for (auto& w : all_windows)
    if (w.first == win) w.second = mapped;
}

}  // namespace

CoreInputWindow::CoreInputWindow(QWidget& window, xcb_connection_t* conn)
    : window_(window), conn_(conn) {}

CoreInputWindow::~CoreInputWindow() {
  if (win_ == XCB_WINDOW_NONE) return;
  all_windows.erase(std::remove_if(all_windows.begin(), all_windows.end(),
                                   [this](const auto& w) { return w.first == win_; }),
                    all_windows.end());
  xcb_destroy_window(conn_, win_);
  xcb_flush(conn_);
}

void CoreInputWindow::place(const QVector<QRect>& cores, const QRect& layer) {
  if (cores.isEmpty()) {
    if (mapped_) {
      xcb_unmap_window(conn_, win_);
      set_mapped(win_, false);
      mapped_ = false;
    }
    return;
  }
  if (win_ == XCB_WINDOW_NONE) {
    win_ = xcb_generate_id(conn_);
    // Override-redirect: no window manager frames, moves or focuses it.
    const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE};
    xcb_create_window(conn_, 0, win_, QX11Info::appRootWindow(), static_cast<int16_t>(layer.x()),
                      static_cast<int16_t>(layer.y()), static_cast<uint16_t>(layer.width()),
                      static_cast<uint16_t>(layer.height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    all_windows.push_back({win_, false});
    box_ = layer;
  } else if (layer != box_) {
    const uint32_t geo[] = {static_cast<uint32_t>(layer.x()), static_cast<uint32_t>(layer.y()),
                            static_cast<uint32_t>(layer.width()),
                            static_cast<uint32_t>(layer.height())};
    xcb_configure_window(conn_, win_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         geo);
    box_ = layer;
  }
  if (cores != shape_) {
    shape_.clear();  // keeps the room
    rects_.clear();
    for (const QRect& r : cores) {
      shape_.push_back(r);
      rects_.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                        static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    xcb_shape_rectangles(conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED,
                         win_, 0, 0, static_cast<uint32_t>(rects_.size()), rects_.data());
  }
  if (!mapped_) {
    // Mapped last, so it lies on top, above the layer.
    xcb_map_window(conn_, win_);
    set_mapped(win_, true);
    mapped_ = true;
  }
}

std::vector<xcb_window_t> CoreInputWindow::mapped() {
  std::vector<xcb_window_t> out;
  for (const auto& w : all_windows)
    if (w.second) out.push_back(w.first);
  return out;
}

bool CoreInputWindow::take(const xcb_generic_event_t* ev) {
  const uint8_t type = ev->response_type & 0x7f;
  if (type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE) return false;
  const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(ev);
  if (win_ == XCB_WINDOW_NONE || b->event != win_) return false;
  // Handed to the layer as Qt would hand a press on it: the application's
  // filters (the right press that opens the ON/OFF popup) see it the same way.
  const QPointF global = QPointF(b->root_x, b->root_y) / window_.devicePixelRatioF();
  const Qt::MouseButton button = qt_button(b->detail);
  QMouseEvent e(type == XCB_BUTTON_PRESS ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                window_.mapFromGlobal(global.toPoint()), global, button,
                type == XCB_BUTTON_PRESS ? Qt::MouseButtons(button) : Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window_, &e);
  return true;
}

}  // namespace orv
