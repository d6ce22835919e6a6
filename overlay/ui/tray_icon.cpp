#include "overlay/ui/tray_icon.h"

#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QStringList>

#include "core/clock.h"
#include "core/data_dir.h"
#include "overlay/platform/desktop_notice.h"
#include "overlay/ui/watcher.h"

namespace orv {

namespace {

// The icon shows the orb out to this radius (in the watcher's pixels): the
// ring (radius 12 at rest, its pen 1 px beyond) with the bright inner glow.
// All 32 px of the glow would leave the ring a few pixels wide in a 16 px icon.
constexpr double VIEW_R = 20.0;
// The glow is faded out from here to VIEW_R, so the icon is round, as the orb.
constexpr double FADE_FROM = 14.0;
// Opacity of the orb while switched off.
constexpr double OFF_OPACITY = 0.35;
// Small icons for the panels of X11 desktops and Windows at 100 to 200 %.
constexpr int SIZES[] = {16, 20, 22, 24, 32, 40, 44, 48, 64};
// Longer than a click lasts from press to release.
constexpr int64_t CLICK_MS = 300;

QPixmap orb_pixmap(Watcher& w, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(size / (2 * VIEW_R), size / (2 * VIEW_R));
  if (!w.visible_on) p.setOpacity(OFF_OPACITY);
  // At rest, the way the orb looks between breaths: the icon must not change
  // size with the moment it happened to be drawn.
  const double breathing = w.radius;
  w.radius = w.radius_base;
  const Watcher::OrbColours c = w.orb_colours();
  // Twice over itself, as the merged companion is painted.
  for (int i = 0; i < 2; ++i) w.draw_orb(p, VIEW_R, VIEW_R, c.ring, c.glow, c.dot, c.pulse);
  w.radius = breathing;

  p.setOpacity(1.0);
  QRadialGradient fade(QPointF(VIEW_R, VIEW_R), VIEW_R);
  fade.setColorAt(FADE_FROM / VIEW_R, Qt::black);
  fade.setColorAt(1, Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  p.fillRect(QRectF(0, 0, 2 * VIEW_R, 2 * VIEW_R), fade);
  return pm;
}

}  // namespace

QIcon orb_icon(Watcher& w) {
  QIcon icon;
  for (int size : SIZES) icon.addPixmap(orb_pixmap(w, size));
  return icon;
}

QString tray_tooltip(GuardState state, bool on, const QString& notice, const RecentFinding* last) {
  QString text = QString("ORVALUNE WATCHER: %1, %2")
                     .arg(QString::fromUtf8(state_text(state)),
                          on ? QStringLiteral("ON") : QStringLiteral("OFF"));
  if (last && state != GuardState::guard) {
    text += "\nlast: " + endpoint_text(last->address, last->port);
    if (!last->owner.isEmpty()) text += ", " + last->owner;
  }
  if (!notice.isEmpty()) text += '\n' + notice;
  return text;
}

QRect from_native_pixels(const QRect& native, const std::vector<ScreenScale>& screens) {
  for (const ScreenScale& s : screens) {
    const QPoint origin = s.geometry.topLeft();
    const QRect own(origin, s.geometry.size() * s.factor);
    if (!own.contains(native.center())) continue;
    return QRectF(QPointF(origin) + QPointF(native.topLeft() - origin) / s.factor,
                  QSizeF(native.size()) / s.factor)
        .toAlignedRect();
  }
  return native;
}

TrayIcon::TrayIcon(Watcher& watcher) : QObject(nullptr), menu(watcher), watcher_(watcher) {
  _refresh();
  connect(&watcher_, &Watcher::look_changed, this, &TrayIcon::_refresh);
  connect(&watcher_, &Watcher::finding_added, this, &TrayIcon::_refresh_tooltip);
  connect(&DesktopNotice::get(), &DesktopNotice::changed, this, &TrayIcon::_refresh_tooltip);
  connect(&icon, &QSystemTrayIcon::activated, this, &TrayIcon::_activated);
  // Note: set before the icon shows, so that a StatusNotifier host learns of
  // the exported menu with the icon itself.
  icon.setContextMenu(&menu);
  icon.show();
}

void TrayIcon::_refresh() {
  icon.setIcon(orb_icon(watcher_));
  _refresh_tooltip();
}

void TrayIcon::_refresh_tooltip() {
  const RecentFinding* last = watcher_.recent.empty() ? nullptr : &watcher_.recent.list().front();
  QStringList notices = {QString::fromStdString(DATA_NOTICE), DesktopNotice::get().text()};
  notices.removeAll(QString());
  icon.setToolTip(tray_tooltip(watcher_.state, watcher_.visible_on, notices.join('\n'), last));
}

void TrayIcon::_activated(QSystemTrayIcon::ActivationReason why) {
  // Note: opened at once, not queued as the right press on the orb is. The
  // icon's press is handled here after Qt has routed it (an X11 tray icon is one
  // of the program's windows), so no popup exists yet to take it. The other
  // button's click (Context) is the menu's, which Qt opens itself; that right
  // press also reaches the right-click filter, whose queued opening then finds
  // the menu open and does nothing.
  if (why != QSystemTrayIcon::Trigger) return;
  // Note: on Windows the icon reports a click when the button comes up, and the
  // press of that click, outside the open popup, has already closed it: a click
  // on the icon while its popup is open closes it, as on X11, where the popup
  // takes that press itself.
  if (orv::now_ms() - closed_ms_ < CLICK_MS) return;
  if (QWidget* popup = watcher_.show_onoff_menu(_anchor()))
    connect(popup, &QObject::destroyed, this, [this] { closed_ms_ = orv::now_ms(); });
}

QRect TrayIcon::_anchor() const {
  QRect r = icon.geometry();
#if defined(Q_OS_WIN) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
  // Qt 5 reports the notification area's rectangle in Windows' own pixels.
  r = from_native_pixels(r, DesktopMap::of(application_screens()).screens());
#endif
  if (r.isEmpty()) {
    // The click was on the icon: take it to be the usual icon's size around the pointer.
    r = QRect(QPoint(), QSize(24, 24));
    r.moveCenter(QCursor::pos());
  }
  return r;
}

}  // namespace orv
