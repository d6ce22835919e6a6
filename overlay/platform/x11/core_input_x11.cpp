#include "overlay/platform/x11/core_input_x11.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QX11Info>
#include <algorithm>

#include <xcb/shape.h>

namespace orv {

namespace {

// Every core window of the program (one or two per layer), for the stacking.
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

// A 32-bit true-colour visual of the root's screen (whose pixels carry
// alpha), or 0.
xcb_visualid_t argb_visual(xcb_connection_t* conn, xcb_window_t root) {
  for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(conn)); s.rem;
       xcb_screen_next(&s)) {
    if (s.data->root != root) continue;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem;
         xcb_depth_next(&d)) {
      if (d.data->depth != 32) continue;
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
           xcb_visualtype_next(&v))
        if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return v.data->visual_id;
    }
  }
  return 0;
}

}  // namespace

CoreInputWindow::CoreInputWindow(QWidget& window, xcb_connection_t* conn)
    : window_(window), conn_(conn) {}

CoreInputWindow::~CoreInputWindow() {
  for (Piece& p : pieces_) {
    if (p.win == XCB_WINDOW_NONE) continue;
    all_windows.erase(std::remove_if(all_windows.begin(), all_windows.end(),
                                     [&p](const auto& w) { return w.first == p.win; }),
                      all_windows.end());
    xcb_destroy_window(conn_, p.win);
  }
  if (colormap_) xcb_free_colormap(conn_, colormap_);
  xcb_flush(conn_);
}

void CoreInputWindow::own_surfaces() {
  visual_ = argb_visual(conn_, QX11Info::appRootWindow());
  // Without one, a window of the root's depth would show black where it lies.
  own_surfaces_ = visual_ != 0;
}

void CoreInputWindow::place(const QVector<QRect> (&each)[2], const QVector<QRect>& cores,
                            const QRect& layer) {
  if (!own_surfaces_) {
    place(pieces_[0], cores, layer, QPoint());
    return;
  }
  for (int i = 0; i < 2; ++i) {
    QRect bounds;
    for (const QRect& r : each[i]) bounds |= r;
    // A pixel larger than the core where it was so before, about its middle:
    // a core's pixels span a pixel more or less as it moves, and a window
    // resized is a new buffer for XWayland to make and hand mutter.
    const QSize had = pieces_[i].box.size();
    const QSize size(had.width() == bounds.width() + 1 ? had.width() : bounds.width(),
                     had.height() == bounds.height() + 1 ? had.height() : bounds.height());
    const QRect box(bounds.topLeft() - QPoint((size.width() - bounds.width()) / 2,
                                              (size.height() - bounds.height()) / 2),
                    size);
    place(pieces_[i], each[i], box.translated(layer.topLeft()), -box.topLeft());
  }
}

void CoreInputWindow::make(Piece& piece, const QRect& box) {
  piece.win = xcb_generate_id(conn_);
  // Override-redirect: no window manager frames, moves or focuses it.
  const uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
  if (own_surfaces_) {
    if (!colormap_) {
      colormap_ = xcb_generate_id(conn_);
      xcb_create_colormap(conn_, XCB_COLORMAP_ALLOC_NONE, colormap_, QX11Info::appRootWindow(),
                          visual_);
    }
    // Its background transparent black, which the server fills in itself:
    // XWayland then has pixels to give the window's surface, and mutter
    // blends them to nothing.
    const uint32_t values[] = {0, 0, 1, events, colormap_};
    xcb_create_window(conn_, 32, piece.win, QX11Info::appRootWindow(),
                      static_cast<int16_t>(box.x()), static_cast<int16_t>(box.y()),
                      static_cast<uint16_t>(box.width()), static_cast<uint16_t>(box.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                          XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                      values);
  } else {
    const uint32_t values[] = {1, events};
    xcb_create_window(conn_, 0, piece.win, QX11Info::appRootWindow(), static_cast<int16_t>(box.x()),
                      static_cast<int16_t>(box.y()), static_cast<uint16_t>(box.width()),
                      static_cast<uint16_t>(box.height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  }
  all_windows.push_back({piece.win, false});
  piece.box = box;
}

void CoreInputWindow::place(Piece& piece, const QVector<QRect>& shape, const QRect& box,
                            QPoint shift) {
  if (shape.isEmpty()) {
    if (piece.mapped) {
      xcb_unmap_window(conn_, piece.win);
      set_mapped(piece.win, false);
      piece.mapped = false;
    }
    return;
  }
  if (piece.win == XCB_WINDOW_NONE) {
    make(piece, box);
  } else if (box != piece.box) {
    const uint32_t geo[] = {static_cast<uint32_t>(box.x()), static_cast<uint32_t>(box.y()),
                            static_cast<uint32_t>(box.width()),
                            static_cast<uint32_t>(box.height())};
    xcb_configure_window(conn_, piece.win,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         geo);
    piece.box = box;
  }
  shifted_.clear();  // keeps the room
  for (const QRect& r : shape) shifted_.push_back(r.translated(shift));
  if (shifted_ != piece.shape) {
    std::swap(piece.shape, shifted_);
    piece.rects.clear();
    for (const QRect& r : qAsConst(piece.shape))
      piece.rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                             static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    xcb_shape_rectangles(conn_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED,
                         piece.win, 0, 0, static_cast<uint32_t>(piece.rects.size()),
                         piece.rects.data());
  }
  if (!piece.mapped) {
    // Mapped last, so it lies on top, above the layer.
    xcb_map_window(conn_, piece.win);
    set_mapped(piece.win, true);
    piece.mapped = true;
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
  if (b->event == XCB_WINDOW_NONE ||
      std::none_of(std::begin(pieces_), std::end(pieces_),
                   [b](const Piece& p) { return p.win == b->event; }))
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

}  // namespace orv
