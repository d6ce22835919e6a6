#pragma once
// The companion's windows on the window system: borderless, always on top,
// translucent, never taking the keyboard focus, on every workspace, listed in no
// taskbar or pager, and left alone by the window manager.

#include <QRect>
#include <Qt>
#include <functional>
#include <memory>
#include <vector>

class QScreen;
class QWidget;

namespace orv {

// Defined by each platform for make_overlay_window and
// remake_overlay_window: the window flags of an overlay window, and the hints
// set on its native window each time that is made.
Qt::WindowFlags overlay_window_flags();
void keep_blended(QWidget& window);

// Whether the window system needs an overlay window per screen, even where one
// factor serves them all: a Wayland layer surface covers one output.
bool overlay_window_per_screen();

// Sets `window` up as an overlay window over `geometry` (global logical
// coordinates) on `screen`, whose scale factor it is drawn at. Call before the
// window is first shown.
void make_overlay_window(QWidget& window, QScreen* screen, const QRect& geometry);

// Puts the overlay window `window` over `geometry` on `screen` again, once the
// screens changed: its native window is made again there, as a window takes
// its screen's scale factor when made (a layer surface is made for one output,
// and one whose output went is closed by the compositor). The new window is
// left hidden, to be shaped before it is shown; whatever sends to the old one
// must be made again for it.
void place_overlay_window(QWidget& window, QScreen* screen, const QRect& geometry);

// Makes the native window of the overlay window `window` again, translucent or
// on the screen's own visual, keeping its place, screen and flags. Nothing when
// it is so already. The new window is left hidden, to be shaped before it is
// shown (a window shown unshaped takes every press off the desktop). Its id
// is another: whatever sends to the old one must be made again for it.
// Returns whether the window was shown before.
bool remake_overlay_window(QWidget& window, bool translucent);

// Whether the window system blends the translucent pixels of an overlay window
// over what lies beneath. Where nothing blends them (an X server without a
// compositing manager), they show as premultiplied pixels over black, just as
// a window on the screen's own visual shows the same pixels; the translucent
// window costs the server a copy onto the screen of every change, the other
// none.
class BlendWatch {
 public:
  virtual ~BlendWatch() = default;
  virtual bool blends() const = 0;
};

// The watch on the platform in use, calling `changed` whenever blending starts
// or stops (a compositing manager comes or goes); nullptr where the window
// system always blends.
std::unique_ptr<BlendWatch> watch_blending(std::function<void()> changed);

// Keeps the overlay windows above the windows opened or raised after them, where
// the window system does not do that for a window that stays on top.
class KeepOnTop {
 public:
  virtual ~KeepOnTop() = default;
};

// The keeper for `overlays` on the platform in use, or nullptr where none is
// needed. The windows must outlive it.
std::unique_ptr<KeepOnTop> keep_on_top(const std::vector<QWidget*>& overlays);

}  // namespace orv
