#pragma once
// Polls the system-wide key state for the program's two keyboard commands,
// whatever window has the focus: Esc quits the application, Ctrl+Alt+P flips the
// watcher's forced patrol. Each acts once on the poll that first sees the press;
// holding the keys does not repeat it. It only reads the key state, so the keys
// still reach the focused application. Not affected by the on/off switch.

#include <QObject>
#include <memory>

#include "overlay/platform/key_state.h"

class QCoreApplication;

namespace orv {

class SharedTimer;
class Watcher;

class HardKeyWatcher : public QObject {
  Q_OBJECT

 public:
  // Fast enough that an ordinary key press (about 100 ms) is not missed, slow
  // enough to cost nothing.
  static constexpr int POLL_MS = 45;
  // Half a frame: while the watcher draws, a poll comes on the frame nearest
  // its time instead of waking the program on its own; the polls still come
  // every 45 ms on average, and exactly then while nothing is drawn.
  static constexpr int POLL_LEEWAY_MS = 8;

  // Starts polling at once. `keys` is the platform's key state unless a test
  // scripts one.
  HardKeyWatcher(QCoreApplication* app, Watcher* watcher,
                 std::unique_ptr<KeyState> keys = make_key_state());

  void poll();

  QCoreApplication* app;
  Watcher* watcher;
  SharedTimer* timer;
  bool _esc_down = false;  // Esc seen down and not released since
  bool _pat_down = false;  // the chord seen complete and not broken since
  std::unique_ptr<KeyState> keys;
};

}  // namespace orv
