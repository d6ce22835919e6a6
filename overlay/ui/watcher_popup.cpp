#include <QCursor>
#include <QTimer>

#include "core/clock.h"
#include "overlay/model/popup_placement.h"
#include "overlay/platform/frame_push.h"
#include "overlay/platform/popup_surface.h"
#include "overlay/platform/press_grab.h"
#include "overlay/ui/onoff_popup.h"
#include "overlay/ui/shared_timer.h"
#include "overlay/ui/watcher.h"

namespace orv {

QWidget* Watcher::show_onoff_menu(const QRect& beside) {
  if (_menu_open) return nullptr;
  const int64_t t = orv::now_ms();
  if (t - _last_menu_ms < MENU_GAP_MS) return nullptr;
  _last_menu_ms = t;
  _menu_open = true;

  auto* popup = new OnOffPopup(visible_on);
  popup->move(beside.isNull() ? QCursor::pos() + QPoint(8, 8)
                              : popup_beside(beside, popup->size(), screen_around(beside)));
  connect(popup, &OnOffPopup::toggled, this, &Watcher::apply);
  connect(popup, &QObject::destroyed, this, [this] { _menu_open = false; });
  end_press_grab();
  make_popup_surface(*popup);
  popup->show();
  return popup;
}

bool Watcher::flip_switch() {
  if (_menu_open) return false;
  apply(!visible_on);
  return true;
}

void Watcher::apply(bool on) {
  const bool was_on = visible_on;
  visible_on = on;
  if (on) {
    _reset_to_mouse();
  } else {
    say_until = 0;
    sep_target = 0.0;
    sep = 0.0;
  }
  std::vector<RepaintBoxes> was_drawn;
  for (const Surface& s : surfaces_) was_drawn.push_back(s.painted);
  request_repaint();
  if (!on) {
    // Note: mutter (X11) now and then keeps showing the last frame where the
    // closing popup covered it, although the window's pixels are cleared (read
    // back, they are transparent): so what was drawn is cleared once more
    // after the popup is gone, which the compositor then takes in.
    QTimer::singleShot(CLEAR_AGAIN_MS, this, [this, was_drawn] {
      if (visible_on) return;
      for (size_t i = 0; i < surfaces_.size() && i < was_drawn.size(); ++i) {
        Surface& s = surfaces_[i];
        if (s.push)
          s.push->push(was_drawn[i]);
        else
          s.window->update(was_drawn[i].region());
      }
    });
  }
  // Switched off, the watcher does no work at all: its handlers would only
  // return, so their timers stop until it is switched on again.
  for (SharedTimer* t : {timer, mouse_timer, scan_timer}) {
    if (!on)
      t->stop();
    else if (!was_on)
      t->start();
  }
  emit look_changed();
}

}  // namespace orv
