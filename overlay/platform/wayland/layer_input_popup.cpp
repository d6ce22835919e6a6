#include "overlay/platform/wayland/layer_input_popup.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstring>
#include <qpa/qwindowsysteminterface.h>

#include <QtWaylandClient/private/qwaylandcursor_p.h>
#include <QtWaylandClient/private/qwaylanddisplay_p.h>
#include <QtWaylandClient/private/qwaylandinputdevice_p.h>
#include <QtWaylandClient/private/qwaylandshellsurface_p.h>
#include <QtWaylandClient/private/qwaylandshmbackingstore_p.h>
#include <QtWaylandClient/private/qwaylandwindow_p.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include "overlay/platform/wayland/compositor_globals.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace orv {

namespace {

using QtWaylandClient::QWaylandDisplay;
using QtWaylandClient::QWaylandWindow;

// zwlr_layer_surface_v1.get_popup's request number (wlr-layer-shell, from its
// first version): layer-shell-qt installs no header for the protocol.
constexpr uint32_t LAYER_SURFACE_GET_POPUP = 5;

// How every wrapper class made by Qt's protocol code generator is laid out
// (QtWayland::wl_surface in qwayland-wayland.h, for one): its virtual
// functions, then the protocol object, nothing else. layer-shell-qt keeps its
// layer surface in one.
class GeneratedWrapper {
 public:
  virtual ~GeneratedWrapper() = default;
  wl_proxy* object = nullptr;
};

// The layer surface's protocol object, from layer-shell-qt's shell surface.
wl_proxy* layer_surface_of(QWaylandWindow& w) {
  QtWaylandClient::QWaylandShellSurface* shell = w.shellSurface();
  void* wrapper = shell ? shell->qt_metacast("QtWayland::zwlr_layer_surface_v1") : nullptr;
  if (!wrapper) return nullptr;
  wl_proxy* layer = static_cast<GeneratedWrapper*>(wrapper)->object;
  return layer && std::strcmp(wl_proxy_get_class(layer), "zwlr_layer_surface_v1") == 0 ? layer
                                                                                       : nullptr;
}

// KWin, the compositor that gives a pressed layer surface the keyboard, told
// by a global only it offers. Elsewhere the layer surface takes its presses
// itself: a popup there is only a risk. sway 1.7 forgets a layer surface's
// output before it closes the surface as its output goes, and then, taking
// down the surface's popups, reads the output of each shown one and crashes,
// ending the user's session with every program in it.
bool activates_pressed_layers(QWaylandDisplay& display) {
  for (const QWaylandDisplay::RegistryGlobal& g : display.globals())
    if (g.interface == QLatin1String("org_kde_plasma_shell")) return true;
  return false;
}

Qt::MouseButton qt_button(uint32_t button) {
  switch (button) {  // linux/input-event-codes.h
    case 0x110: return Qt::LeftButton;
    case 0x111: return Qt::RightButton;
    case 0x112: return Qt::MiddleButton;
    default: return Qt::NoButton;
  }
}

class InputPopup final : public LayerInputPopup {
 public:
  InputPopup(QWindow& layer, std::function<void()> shown)
      : layer_(layer), shown_(std::move(shown)) {
    QWaylandDisplay* display = display_of();
    if (!display || !activates_pressed_layers(*display)) return;
    for (const QWaylandDisplay::RegistryGlobal& g : display->globals()) {
      if (g.interface == QLatin1String(xdg_wm_base_interface.name)) {
        wm_ = static_cast<xdg_wm_base*>(
            wl_registry_bind(g.registry, g.id, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wm_, &WM_LISTENER, this);
      }
    }
    viewporter_ = compositor_globals(*display).viewporter;
    QtWaylandClient::QWaylandInputDevice* seat = display->defaultInputDevice();
    if (seat && seat->pointer()) {
      pointer_ = wl_seat_get_pointer(seat->wl_seat());
      wl_pointer_add_listener(pointer_, &POINTER_LISTENER, this);
    }
    cursor_ = wl_compositor_create_surface(display->compositor()->object());
    // Gone before the layer surface goes, in the same burst of requests:
    // a popup whose parent has gone would be the compositor's to place with
    // nothing to place it by.
    parent_gone_ = QObject::connect(platform_window(), &QWaylandWindow::wlSurfaceDestroyed,
                                    [this] { drop(); });
  }

  ~InputPopup() override {
    QObject::disconnect(parent_gone_);
    drop();
    if (cursor_) wl_surface_destroy(cursor_);
    if (pointer_) wl_pointer_destroy(pointer_);
    if (wm_) xdg_wm_base_destroy(wm_);
  }

  wl_surface* surface() override {
    QWaylandWindow* w = platform_window();
    wl_surface* parent = w ? w->wlSurface() : nullptr;
    if (!parent || !wm_ || !viewporter_ || !pointer_) {
      drop();
      return nullptr;
    }
    if (parent != parent_ || layer_.size() != size_ || dismissed_) {
      drop();
      make(*w, parent);
    }
    return mapped_ ? surface_ : nullptr;
  }

 private:
  QWaylandDisplay* display_of() const {
    auto* w = platform_window();
    return w ? w->display() : nullptr;
  }

  QWaylandWindow* platform_window() const {
    return layer_.handle() ? static_cast<QWaylandWindow*>(layer_.handle()) : nullptr;
  }

  void make(QWaylandWindow& w, wl_surface* parent) {
    wl_proxy* layer = layer_surface_of(w);
    if (!layer || layer_.width() <= 0 || layer_.height() <= 0) return;
    QWaylandDisplay* display = w.display();
    parent_ = parent;
    size_ = layer_.size();
    surface_ = wl_compositor_create_surface(display->compositor()->object());
    // No input until the layer's region is sent, once it is shown.
    wl_region* none = wl_compositor_create_region(display->compositor()->object());
    wl_surface_set_input_region(surface_, none);
    wl_region_destroy(none);
    viewport_ = wp_viewporter_get_viewport(viewporter_, surface_);
    xdg_surface_ = xdg_wm_base_get_xdg_surface(wm_, surface_);
    xdg_surface_add_listener(xdg_surface_, &XDG_SURFACE_LISTENER, this);
    // Over the whole layer surface, from its top-left corner.
    xdg_positioner* place = xdg_wm_base_create_positioner(wm_);
    xdg_positioner_set_size(place, size_.width(), size_.height());
    xdg_positioner_set_anchor_rect(place, 0, 0, 1, 1);
    xdg_positioner_set_anchor(place, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(place, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    popup_ = xdg_surface_get_popup(xdg_surface_, nullptr, place);
    xdg_positioner_destroy(place);
    xdg_popup_add_listener(popup_, &POPUP_LISTENER, this);
    wl_proxy_marshal_flags(layer, LAYER_SURFACE_GET_POPUP, nullptr, wl_proxy_get_version(layer), 0,
                           popup_);
    wl_surface_commit(surface_);
    // One transparent pixel, stretched over the layer.
    pixel_ = std::make_unique<QtWaylandClient::QWaylandShmBuffer>(
        display, QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    pixel_->image()->fill(Qt::transparent);
  }

  void drop() {
    if (inside_) leave();
    if (popup_) xdg_popup_destroy(popup_);
    if (xdg_surface_) xdg_surface_destroy(xdg_surface_);
    if (viewport_) wp_viewport_destroy(viewport_);
    if (surface_) wl_surface_destroy(surface_);
    popup_ = nullptr;
    xdg_surface_ = nullptr;
    viewport_ = nullptr;
    surface_ = nullptr;
    parent_ = nullptr;
    pixel_.reset();
    mapped_ = dismissed_ = false;
  }

  void configured(uint32_t serial) {
    xdg_surface_ack_configure(xdg_surface_, serial);
    if (mapped_) return;
    wp_viewport_set_destination(viewport_, size_.width(), size_.height());
    wl_surface_attach(surface_, pixel_->buffer(), 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, 1, 1);
    wl_surface_commit(surface_);
    mapped_ = true;
    if (shown_) shown_();
  }

  // The pointer over the popup, as Qt's wayland platform tells a window of
  // its own: the popup's pixels are the layer's.
  QPointF global(QPointF local) const { return local + QPointF(layer_.mapToGlobal(QPoint())); }

  void entered(uint32_t serial, wl_surface* surface, QPointF at) {
    if (!surface || surface != surface_) return;
    inside_ = true;
    at_ = at;
    show_arrow(serial);
    QWindowSystemInterface::handleEnterEvent(&layer_, at_, global(at_));
  }

  void leave() {
    inside_ = false;
    buttons_ = Qt::NoButton;
    QWindowSystemInterface::handleLeaveEvent(&layer_);
  }

  void mouse(Qt::MouseButton button, QEvent::Type type) {
    QWindowSystemInterface::handleMouseEvent(&layer_, at_, global(at_), buttons_, button, type,
                                             QGuiApplication::keyboardModifiers());
  }

  // Qt's arrow, from the theme Qt's wayland platform takes, as it shows over
  // the program's own windows.
  void show_arrow(uint32_t serial) {
    QWaylandDisplay* display = display_of();
    const int scale = platform_window() ? platform_window()->scale() : 1;
    const int size = qEnvironmentVariableIntValue("XCURSOR_SIZE") > 0
                         ? qEnvironmentVariableIntValue("XCURSOR_SIZE")
                         : 32;
    auto* theme = display ? display->loadCursorTheme(
                                qEnvironmentVariable("XCURSOR_THEME", QStringLiteral("default")),
                                size * scale)
                          : nullptr;
    wl_cursor* arrow = theme ? theme->cursor(Qt::ArrowCursor) : nullptr;
    if (!arrow || arrow->image_count == 0) return;
    wl_cursor_image* image = arrow->images[0];
    wl_surface_set_buffer_scale(cursor_, scale);
    wl_surface_attach(cursor_, wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage_buffer(cursor_, 0, 0, image->width, image->height);
    wl_surface_commit(cursor_);
    wl_pointer_set_cursor(pointer_, serial, cursor_, image->hotspot_x / scale,
                          image->hotspot_y / scale);
  }

  static InputPopup* self(void* data) { return static_cast<InputPopup*>(data); }

  // The compositor's events.
  static void on_configure(void* data, xdg_surface*, uint32_t serial) {
    self(data)->configured(serial);
  }
  // Taken down by the compositor: made again at the next frame.
  static void on_popup_done(void* data, xdg_popup*) { self(data)->dismissed_ = true; }
  static void on_enter(void* data, wl_pointer*, uint32_t serial, wl_surface* s, wl_fixed_t x,
                       wl_fixed_t y) {
    self(data)->entered(serial, s, QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y)));
  }
  static void on_leave(void* data, wl_pointer*, uint32_t, wl_surface* s) {
    if (self(data)->inside_ && s == self(data)->surface_) self(data)->leave();
  }
  static void on_motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    InputPopup* p = self(data);
    if (!p->inside_) return;
    p->at_ = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    p->mouse(Qt::NoButton, QEvent::MouseMove);
  }
  static void on_button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                        uint32_t state) {
    InputPopup* p = self(data);
    const Qt::MouseButton b = qt_button(button);
    if (!p->inside_ || b == Qt::NoButton) return;
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    p->buttons_.setFlag(b, pressed);
    p->mouse(b, pressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease);
  }

  static const xdg_wm_base_listener WM_LISTENER;
  static const xdg_surface_listener XDG_SURFACE_LISTENER;
  static const xdg_popup_listener POPUP_LISTENER;
  static const wl_pointer_listener POINTER_LISTENER;

  QWindow& layer_;
  const std::function<void()> shown_;
  QMetaObject::Connection parent_gone_;
  xdg_wm_base* wm_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;  // the program's one (compositor_globals), not the popup's
  wl_pointer* pointer_ = nullptr;
  wl_surface* cursor_ = nullptr;
  // The popup, over the layer surface `parent_` of size `size_`.
  wl_surface* parent_ = nullptr;
  QSize size_;
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_popup* popup_ = nullptr;
  std::unique_ptr<QtWaylandClient::QWaylandShmBuffer> pixel_;
  bool mapped_ = false;
  bool dismissed_ = false;
  // The pointer over the popup, where, with which buttons held.
  bool inside_ = false;
  QPointF at_;
  Qt::MouseButtons buttons_;
};

const xdg_wm_base_listener InputPopup::WM_LISTENER{
    [](void*, xdg_wm_base* wm, uint32_t serial) { xdg_wm_base_pong(wm, serial); }};
const xdg_surface_listener InputPopup::XDG_SURFACE_LISTENER{on_configure};
const xdg_popup_listener InputPopup::POPUP_LISTENER{
    [](void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) {}, on_popup_done,
    [](void*, xdg_popup*, uint32_t) {}};
// Only where the pointer is and its buttons: no wheel on the layer. The events
// of the version Qt's wayland platform binds the seat at, as its pointer.
const wl_pointer_listener InputPopup::POINTER_LISTENER{
    on_enter,
    on_leave,
    on_motion,
    on_button,
    [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, uint32_t) {},
    [](void*, wl_pointer*, uint32_t, int32_t) {}};

}  // namespace

std::unique_ptr<LayerInputPopup> make_layer_input_popup(QWindow& layer,
                                                        std::function<void()> shown) {
  return std::make_unique<InputPopup>(layer, std::move(shown));
}

}  // namespace orv
