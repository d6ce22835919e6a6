#include "overlay/ui/watcher.h"

#include <QScreen>
#include <QTimer>
#include <cmath>

#include "core/clock.h"
#include "core/data_dir.h"
#include "core/event_log.h"
#include "core/time_slot.h"
#include "overlay/model/line_tables.h"
#include "overlay/model/orb_look.h"
#include "overlay/platform/frame_push.h"
#include "overlay/platform/overlay_window.h"
#include "overlay/platform/window_shape.h"
#include "overlay/ui/screen_layer.h"
#include "overlay/ui/shared_timer.h"

namespace orv {

// Note: `brain` loads its file in the member initializer list, so before the
// window is set up rather than just before the timers start; nothing in between
// logs or reads a file, so the order of the log lines is the same.
Watcher::Watcher() : QWidget(nullptr), brain(orv::AI_DB_PATH) {
  const std::vector<QScreen*> screens = application_screens();
  screens_.assign(screens.begin(), screens.end());
  v = desk.bounds();
  make_overlay_window(*this, screens.front(), one_window() ? v : screens.front()->geometry());
  blending_ = watch_blending([this] { follow_blending(); });
  add_surfaces();
  watch_screens();

  QPoint c = v.center();
  mx = c.x();
  my = c.y();
  last_move = orv::now_ms();
  const QPointF at = desk.follow_point(c, QPointF(CURSOR_OFFSET_X, CURSOR_OFFSET_Y));
  x = at.x();
  y = at.y();
  patrol = _patrol_points();
  rng = make_random_source();
  // Every other field starts at its value in the class.

  // The frame and the pointer sample, started together with one period, come
  // on one wake-up of the program, in the order the timers were made: the
  // sample first, so that the frame eases toward the pointer just read.
  mouse_timer = new SharedTimer(this);
  timer = new SharedTimer(this);
  connect(timer, &SharedTimer::timeout, this, &Watcher::tick);
  timer->start(1000 / FPS);
  connect(mouse_timer, &SharedTimer::timeout, this, &Watcher::read_mouse);
  mouse_timer->start(MOUSE_INTERVAL_MS);
  scan_timer = new SharedTimer(this, SCAN_LEEWAY_MS);
  connect(scan_timer, &SharedTimer::timeout, this, &Watcher::scan);
  scan_timer->start(SCAN_INTERVAL_MS);

  const QString greeting = QString::fromUtf8(greeting_for(orv::time_slot()));
  QTimer::singleShot(GREETING_DELAY_MS, this, [this, greeting] { say_patrol(greeting); });

  // Shapes the window before it is first shown, so it never takes a click
  // off the desktop.
  request_repaint();

  orv::log("ORVALUNE WATCHER started (observe-only)");
}

Watcher::~Watcher() = default;

void Watcher::tick() {
  if (!visible_on) return;
  const QPointF target = choose_target(orv::now_ms());
  const QPointF at = ease_toward(QPointF(x, y), target);
  x = at.x();
  y = at.y();
  sep = merge_toward(sep, sep_target);
  phase += PULSE_STEP;
  radius = radius_base + std::sin(phase) * look_of(state).amplitude;
  request_repaint();
}

}  // namespace orv
