#include "overlay/core_input_x11.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QX11Info>
#include <algorithm>

#include <xcb/shape.h>

namespace {

// Every core window of the program, for the stacking.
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

CoreInputWindows::CoreInputWindows(QWidget& window, xcb_connection_t* conn)
    : window_(window), conn_(conn) {}

CoreInputWindows::~CoreInputWindows() {
  for (Core& c : cores_) {
    if (c.win == XCB_WINDOW_NONE) continue;
    all_windows.erase(std::remove_if(all_windows.begin(), all_windows.end(),
                                     [&c](const auto& w) { return w.first == c.win; }),
                      all_windows.end());
    xcb_destroy_window(conn_, c.win);
  }
  xcb_flush(conn_);
}

void CoreInputWindows::place(const QVector<QRect> (&cores)[2], QPoint origin) {
  for (int i = 0; i < 2; ++i) place_one(cores_[i], cores[i], origin);
}

void CoreInputWindows::place_one(Core& core, const QVector<QRect>& rows, QPoint origin) {
  if (rows.isEmpty()) {
    if (!core.box.isEmpty()) {
      xcb_unmap_window(conn_, core.win);
      set_mapped(core.win, false);
      core.box = QRect();
    }
    return;
  }
  QRect local;
  for (const QRect& r : rows) local |= r;
  const QRect box = local.translated(origin);
  if (core.win == XCB_WINDOW_NONE) {
    core.win = xcb_generate_id(conn_);
    // Override-redirect: no window manager frames, moves or focuses it.
    const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE};
    xcb_create_window(conn_, 0, core.win, QX11Info::appRootWindow(), static_cast<int16_t>(box.x()),
                      static_cast<int16_t>(box.y()), static_cast<uint16_t>(box.width()),
                      static_cast<uint16_t>(box.height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    all_windows.push_back({core.win, false});
  } else if (box != core.box) {
    const uint32_t geo[] = {static_cast<uint32_t>(box.x()), static_cast<uint32_t>(box.y()),
                            static_cast<uint32_t>(box.width()),
                            static_cast<uint32_t>(box.height())};
    // The size changes only with the core's radius or the scale: mostly x and y.
    if (box.size() == core.box.size())
      xcb_configure_window(conn_, core.win, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, geo);
    else
      xcb_configure_window(conn_, core.win,
                           XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                               XCB_CONFIG_WINDOW_HEIGHT,
                           geo);
  }
  // Mostly the core only moved: its rows, from its own top-left, are the same.
  const QPoint from = -local.topLeft();
  if (!std::equal(
          rows.begin(), rows.end(), core.shape.begin(), core.shape.end(),
          [from](const QRect& r, const QRect& kept) { return r.translated(from) == kept; })) {
    core.shape.clear();  // keeps the room
    rects_.clear();
    for (const QRect& row : rows) {
      const QRect r = row.translated(from);
      core.shape.push_back(r);
      rects_.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                        static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    xcb_shape_rectangles(conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         core.win, 0, 0, static_cast<uint32_t>(rects_.size()), rects_.data());
  }
  if (core.box.isEmpty()) {
    // Mapped last, so it lies on top, above the layer.
    xcb_map_window(conn_, core.win);
    set_mapped(core.win, true);
  }
  core.box = box;
}

std::vector<xcb_window_t> CoreInputWindows::mapped() {
  std::vector<xcb_window_t> out;
  for (const auto& w : all_windows)
    if (w.second) out.push_back(w.first);
  return out;
}

bool CoreInputWindows::take(const xcb_generic_event_t* ev) {
  const uint8_t type = ev->response_type & 0x7f;
  if (type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE) return false;
  const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(ev);
  if (std::none_of(std::begin(cores_), std::end(cores_),
                   [b](const Core& c) { return c.win == b->event; }))
    return false;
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
