#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QX11Info>
#include <utility>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "overlay/model/banded_region.h"
#include "overlay/model/region_holds.h"
#include "overlay/platform/wayland/gnome_press_pass.h"
#include "overlay/platform/wayland/layer_shell.h"
#include "overlay/platform/wayland/layer_window_shape.h"
#include "overlay/platform/window_shape.h"
#include "overlay/platform/x11/core_input_x11.h"
#include "overlay/platform/x11/frame_connection_x11.h"
#include "overlay/platform/x11/window_manager_x11.h"

namespace orv {

namespace {

// Presses taken on the orbs' cores alone (within a pixel: CORE_SLACK), in
// device pixels, by the input shape of a window over the layer
// (core_input_x11.h). Without a compositing manager nothing is blended: the
// layer's transparent pixels show black over the whole desktop. There the bounding
// shape is cut to what is drawn too, with each orb's disc as wide as the glow
// and the pulse ring reach at the top of a beat and some room (below), so a
// breathing orb at rest sends nothing; the user sees the companion on a dark
// disc and the desktop everywhere else.
//
// A window on the screen's own visual (overlay_window.h) is never blended:
// it is cut whether a compositor runs or not, also in the moment between a
// compositor's coming and the window's being made again on a translucent
// visual. The caller's one watch on the compositor says whether one blends,
// and follows again at once when that changes, also while switched off (there
// are no frames then).
//
// What a grown bounding shape uncovers needs no repaint of its own: the window's
// background pixel is transparent black, which the server fills in itself, and
// the frame that grew the shape draws everything after sending it. Every frame
// draws all that is drawn (the orb breathes), so once the window is shown it
// asks the server for no Expose events at all: a gliding orb otherwise brings
// a dozen of them, one per band of what each change uncovers, waking the
// program between frames. While the window is unmapped it asks for them
// again, for Qt to see it shown once more.
//
// GNOME Shell on Wayland (mutter 43) picks the window for a press by the input
// region it read from the window's X input shape, but sets that region back
// to the whole window at each of XWayland's commits of new pixels, and reads
// the X shape again only when it changes: a layer that draws takes every
// press a moment after it starts. There the layer's input shape is the cores
// (so that mutter still hands their presses to XWayland, which gives them to
// the cores' windows above), sent again after every frame, by turns exact and
// a pixel wider, which is within a pixel of the core all the same (the whole
// window, by turns a row less, while the ON/OFF popup is open). That lets
// most presses through, not all: a commit may come before the change sent
// with its pixels, and mutter, once it has picked the layer, keeps it while
// the pointer stays within the area picked. So there, once the shell has the
// project's extension loaded, the layer passes every press beneath it
// (gnome_press_pass.h), but while the popup is open; the cores take theirs
// through windows of their own.
class X11WindowShape final : public WindowShape, public QObject, public QAbstractNativeEventFilter {
 public:
  explicit X11WindowShape(QWidget& w) : window_(w), conn_(QX11Info::connection()) {
    QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
  }
  ~X11WindowShape() override {
    if (auto* d = QAbstractEventDispatcher::instance()) d->removeNativeEventFilter(this);
    if (press_pass_) press_pass_->drop(win_);
  }

  void follow(const DrawnBounds& companion, bool on, bool blended) override {
    const xcb_window_t win = static_cast<xcb_window_t>(window_.winId());
    const double dpr = window_.devicePixelRatioF();
    const bool fresh = win != win_;
    const bool cut = !blended || !window_.testAttribute(Qt::WA_TranslucentBackground);
    // A steady frame (the orb breathing at rest) changes neither shape: no work.
    if (!fresh && on == last_on_ && cut == cut_ && dpr == dpr_ && same_shapes(companion, last_))
      return;
    const bool rescaled = dpr != dpr_;
    last_ = companion;
    last_on_ = on;
    dpr_ = dpr;
    if (fresh && press_pass_) press_pass_->drop(win_);
    win_ = win;
    if (fresh) {
      reassert_input_ =
          is_xwayland() && window_manager_name(conn_, QX11Info::appRootWindow()) == "GNOME Shell";
      if (reassert_input_) {
        core_window_.own_surfaces();
        if (!press_pass_) press_pass_ = GnomePressPass::shared();
        if (!watching_) qApp->installEventFilter(this);
        watching_ = true;
      }
      const uint32_t transparent = 0;
      xcb_change_window_attributes(conn_, win_, XCB_CW_BACK_PIXEL, &transparent);
      xcb_get_window_attributes_reply_t* attrs =
          xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, win_), nullptr);
      qt_events_ = attrs ? attrs->your_event_mask : 0;
      free(attrs);
      exposures_ = qt_events_ & XCB_EVENT_MASK_EXPOSURE;
    }

    // The layer takes no press itself: the core window over it does.
    if (fresh) send(conn_, XCB_SHAPE_SK_INPUT, {});
    if (fresh || rescaled || cores_moved(companion, cores_, dpr)) {
      const QRect inside(0, 0, static_cast<int>(window_.width() * dpr),
                         static_cast<int>(window_.height() * dpr));
      each_core_rows(companion, dpr, inside, core_rows_);
      both_cores_.clear();  // keeps the room
      for (const QVector<QRect>& rows : core_rows_)
        for (const QRect& r : rows) both_cores_.push_back(r);
      banded_union(both_cores_, core_bands_);
      // A screen layer keeps its top-left in device pixels where it is in
      // logical ones (Qt scales each screen about its top-left).
      core_window_.place(core_rows_, core_bands_, inside.translated(window_.geometry().topLeft()));
      cores_ = companion;
      if (reassert_input_) {
        wider_cores_.clear();  // keeps the room
        for (const QRect& r : qAsConst(core_bands_))
          wider_cores_.push_back(r.adjusted(-1, -1, 1, 1));
        banded_union(wider_cores_, wider_bands_);
      }
    }

    // Most frames the shape sent still fits what is drawn: that is checked on
    // the discs' rows in whole pixels, and a new one is built only when it does not.
    if (cut && on) covering_rows(companion, companion.widest, dpr, rows_);
    if (fresh || !cut || cut != cut_ || !on || companion.empty || !fits(rows_)) {
      next_.clear();  // keeps the room
      if (cut && on)
        grown_covering_rows(companion, companion.widest, dpr, ROOM, next_);
      else if (cut)  // switched off, the cores alone stay: their dark disc is what is left
        for (const QRect& r : qAsConst(core_bands_)) next_.push_back(r);
      if (fresh || next_ != shown_ || cut != cut_) {
        // On the connection the window's pixels go on, so that the server takes
        // a grown shape before the pixels it lets in; once, before the window is
        // first shown, it waits for the server to have taken it.
        xcb_connection_t* pixels = FrameConnection::of_pixels(win_);
        if (cut)
          send(pixels, XCB_SHAPE_SK_BOUNDING, next_);
        else
          xcb_shape_mask(pixels, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, win_, 0, 0,
                         XCB_PIXMAP_NONE);
        if (fresh && pixels != conn_)
          free(xcb_get_input_focus_reply(pixels, xcb_get_input_focus(pixels), nullptr));
      }
      std::swap(shown_, next_);  // both keep their room
      shown_bounds_ = QRect();
      for (const QRect& r : qAsConst(shown_)) shown_bounds_ |= r;
    }
    cut_ = cut;
    xcb_flush(conn_);
  }

  void drawn() override {
    if (!reassert_input_ || win_ == XCB_WINDOW_NONE) return;
    wider_ = !wider_;
    // While the ON/OFF popup is open the layer takes every press, so that the
    // popup's grab, which sees only what XWayland is given, hears the press
    // beside it that closes it.
    const QVector<QRect>* input = wider_ ? &wider_bands_ : &core_bands_;
    const bool popup = QApplication::activePopupWidget();
    if (press_pass_) press_pass_->pass(win_, !popup);
    if (popup) {
      const QRect all(0, 0, static_cast<int>(window_.width() * dpr_),
                      static_cast<int>(window_.height() * dpr_));
      whole_.resize(1);  // keeps the room
      whole_[0] = wider_ ? all : all.adjusted(0, 0, 0, -1);
      input = &whole_;
    }
    // After the frame's pixels, on the connection they went on.
    xcb_connection_t* pixels = FrameConnection::of_pixels(win_);
    send(pixels, XCB_SHAPE_SK_INPUT, *input);
    xcb_flush(pixels);
  }

  bool eventFilter(QObject* obj, QEvent* event) override {
    // A popup of the program shown or gone: the layer's input follows at once,
    // not only at the next frame, for there is none while switched off (the
    // popup's OFF closes it).
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && obj->isWidgetType() &&
        static_cast<QWidget*>(obj)->windowType() == Qt::Popup)
      QTimer::singleShot(0, this, [this] { drawn(); });
    return false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* ev = static_cast<const xcb_generic_event_t*>(message);
    if (core_window_.take(ev)) return true;
    switch (ev->response_type & 0x7f) {
      case XCB_EXPOSE: {
        // The first of the window's showing is enough: Qt merges the rest of
        // a series it has already read into that one and drops them before any
        // filter sees them, so the series' last one may never come by here.
        // Those the server has sent still reach Qt.
        const auto* ex = reinterpret_cast<const xcb_expose_event_t*>(ev);
        if (ex->window == win_) ask_exposures(false);
        break;
      }
      case XCB_UNMAP_NOTIFY:
        if (reinterpret_cast<const xcb_unmap_notify_event_t*>(ev)->window == win_)
          ask_exposures(true);
        break;
      default: break;
    }
    return false;
  }

 private:
  // Device pixels of room the bounding shape keeps around what is drawn. Every
  // bounding-shape change makes the X server clip the desktop-sized window
  // anew and fill what it uncovers: with the room, a gliding orb sends a new
  // one every few frames instead of on every frame. (The cores' input shapes
  // uncover nothing, so they stay exact.)
  static constexpr int ROOM = 12;

  static QRect grown(const QRect& r, int by) { return r.adjusted(-by, -by, by, by); }

  // Whether the bounding shape sent still holds the rows of `need` and is
  // not much larger than them.
  bool fits(const QVector<QRect>& need) const {
    if (shown_.isEmpty()) return false;
    QRect bounds;
    for (const QRect& r : need) {
      if (r.isEmpty()) continue;
      if (!region_holds(shown_, r)) return false;
      bounds |= r;
    }
    return grown(bounds, 2 * ROOM).contains(shown_bounds_);
  }

  // What both shapes are made of: the orbs' places, their cores and widest
  // discs, and the bubble (not the breathing radius or phase).
  static bool same_shapes(const DrawnBounds& a, const DrawnBounds& b) {
    return a.empty == b.empty && a.orbs[0] == b.orbs[0] && a.orbs[1] == b.orbs[1] &&
           a.core == b.core && a.widest == b.widest && a.bubble == b.bubble;
  }

  // Adds the Expose events to, or takes them from, those Qt asked for.
  void ask_exposures(bool on) {
    if (on == exposures_ || !(qt_events_ & XCB_EVENT_MASK_EXPOSURE)) return;
    exposures_ = on;
    const uint32_t mask = on ? qt_events_ : qt_events_ & ~XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(conn_, win_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(conn_);
  }

  // `region`: a banded region (banded_region.h), which the server then takes
  // as it is instead of sorting and joining the rectangles itself.
  void send(xcb_connection_t* conn, xcb_shape_kind_t kind, const QVector<QRect>& region) {
    rects_.clear();  // keeps the room
    for (const QRect& r : region)
      rects_.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                        static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    xcb_shape_rectangles(conn, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_YX_BANDED, win_, 0, 0,
                         static_cast<uint32_t>(rects_.size()), rects_.data());
  }

  QWidget& window_;
  xcb_connection_t* conn_;
  xcb_window_t win_ = XCB_WINDOW_NONE;
  CoreInputWindow core_window_{window_, conn_};
  QVector<QRect> core_rows_[2];  // each core's pixels now, device pixels
  QVector<QRect> both_cores_;    // the two lists one after the other
  QVector<QRect> core_bands_;    // the cores' pixels as a banded region
  QVector<QRect> wider_cores_;   // each of those a pixel wider
  QVector<QRect> wider_bands_;   // and as a banded region
  bool reassert_input_ = false;  // the layer's input shape sent after every frame (GNOME Shell)
  bool watching_ = false;        // and when a popup shows or goes
  bool wider_ = false;           // the wider one was sent last
  QVector<QRect> whole_;         // the whole window, or a row less, while a popup is open
  DrawnBounds cores_;            // where the cores were when it was worked out
  QVector<QRect> shown_;         // the bounding shape it has now (none while a compositor blends)
  QRect shown_bounds_;           // and its bounding box
  QVector<QRect> next_;          // a new one, kept for its room
  QVector<QRect> rows_;          // what is drawn now, as covering_rows, kept for its room
  std::vector<xcb_rectangle_t> rects_;  // the rectangles of the last shape sent, kept likewise
  uint32_t qt_events_ = 0;              // the events Qt asked for on the window
  bool exposures_ = false;              // whether the server sends the window Expose events now
  bool cut_ = false;
  DrawnBounds last_;
  bool last_on_ = true;
  double dpr_ = 0;
  // Under GNOME Shell, the layer's presses passed beneath it by the extension.
  std::shared_ptr<GnomePressPass> press_pass_;
};

bool has_shape_extension(xcb_connection_t* conn) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_shape_id);
  return ext && ext->present;
}

}  // namespace

std::unique_ptr<WindowShape> make_window_shape(QWidget& window) {
  if (on_layer_shell()) return make_layer_window_shape(window);
  if (!QX11Info::isPlatformX11() || !has_shape_extension(QX11Info::connection()))
    return make_no_window_shape();
  return std::make_unique<X11WindowShape>(window);
}

}  // namespace orv
