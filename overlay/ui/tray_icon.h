#pragma once
// The companion's icon in the desktop's system tray (the X11 XEmbed tray or a
// StatusNotifier host, Windows' notification area): the orb in the colour of the
// guard state, faded while switched off, with a tooltip naming the program, the
// state and ON/OFF (and while warn or alert the last finding). A left click on
// it opens the ON/OFF popup beside it; the other click, its menu (TrayMenu).
// While switched off the companion shows nothing at all, so this is the way
// back on that a user can find. Where the desktop has no tray nothing shows; Qt
// puts the icon in place when a tray appears later.
//
// The icon is redrawn only when the state or the switch changes, never per
// frame; the tooltip with it, and again at each finding.

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>
#include <cstdint>
#include <vector>

#include "overlay/model/desktop_map.h"
#include "overlay/model/guard_state.h"
#include "overlay/model/recent_findings.h"
#include "overlay/ui/tray_menu.h"

namespace orv {

class Watcher;

class TrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TrayIcon(Watcher& watcher);

  QSystemTrayIcon icon;
  TrayMenu menu;

 private:
  // Every change of the state or the switch comes here (the watcher's
  // look_changed): icon and tooltip together.
  void _refresh();
  void _refresh_tooltip();
  void _activated(QSystemTrayIcon::ActivationReason why);
  // Where the icon is on the desktop, in the program's coordinates; where the
  // tray does not say (a StatusNotifier host), the pointer that clicked it.
  QRect _anchor() const;

  Watcher& watcher_;
  // When the last popup this icon opened closed.
  int64_t closed_ms_ = 0;
};

// The orb as the watcher draws it, at rest and merged, in the colours of its
// guard state, at the sizes trays ask for; faded while switched off.
QIcon orb_icon(Watcher& w);

// "ORVALUNE WATCHER: <state>, ON" or "..., OFF"; while warn or alert, given
// the `last` finding, a line naming its address, port and program (where
// known); and on a line of its own the `notice` when there is one (nothing can
// be saved, or what the desktop keeps the companion from doing: desktop_notice.h):
// the tray is where a user looks, the program having no window to say it in.
QString tray_tooltip(GuardState state, bool on, const QString& notice = QString(),
                     const RecentFinding* last = nullptr);

// `native` (in the system's own pixels, as Qt 5 reports the icon's place on
// Windows) in device-independent pixels, on the screen that holds its centre;
// unchanged when no screen does.
QRect from_native_pixels(const QRect& native, const std::vector<ScreenScale>& screens);

}  // namespace orv
