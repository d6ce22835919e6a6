#pragma once
// The companion's windows on the window system: borderless, always on top,
// translucent, never taking the keyboard focus, on every workspace, listed in no
// taskbar or pager, and left alone by the window manager.

#include <QRect>
#include <memory>
#include <vector>

class QScreen;
class QWidget;

// Sets `window` up as an overlay window over `geometry` (global logical
// coordinates) on `screen`, whose scale factor it is drawn at. Call before the
// window is first shown.
void make_overlay_window(QWidget& window, QScreen* screen, const QRect& geometry);

// Keeps the overlay windows above the windows opened or raised after them, where
// the window system does not do that for a window that stays on top.
class KeepOnTop {
 public:
  virtual ~KeepOnTop() = default;
};

// The keeper for `overlays` on the platform in use, or nullptr where none is
// needed. The windows must outlive it.
std::unique_ptr<KeepOnTop> keep_on_top(const std::vector<QWidget*>& overlays);
