#include "overlay/ui/hard_key_watcher.h"

#include <QCoreApplication>

#include "core/event_log.h"
#include "overlay/ui/shared_timer.h"
#include "overlay/ui/watcher.h"

namespace orv {

HardKeyWatcher::HardKeyWatcher(QCoreApplication* a, Watcher* w, std::unique_ptr<KeyState> k)
    : QObject(nullptr),
      app(a),
      watcher(w),
      timer(new SharedTimer(this, POLL_LEEWAY_MS)),
      keys(std::move(k)) {
  connect(timer, &SharedTimer::timeout, this, &HardKeyWatcher::poll);
  timer->start(POLL_MS);
}

void HardKeyWatcher::poll() {
  const KeySnapshot down = keys->read();
  const bool esc = down.is_down(vk::ESC);
  if (esc && !_esc_down) {
    _esc_down = true;
    try {
      orv::log("HARD FORCE EXIT by ESC");
    } catch (...) {
      // Leaving must not depend on the log.
    }
    app->quit();
    return;
  }
  if (!esc) _esc_down = false;

  // Only these three are read, so the chord also counts with other keys held.
  const bool ctrl = down.is_down(vk::CTRL);
  const bool alt = down.is_down(vk::ALT);
  const bool p = down.is_down(vk::P);
  const bool chord = ctrl && alt && p;
  if (chord && !_pat_down) {
    _pat_down = true;
    try {
      watcher->toggle_patrol();
    } catch (...) {
      // A failed toggle must not stop the polling.
    }
  }
  if (!chord) _pat_down = false;
}

}  // namespace orv
