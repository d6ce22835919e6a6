#pragma once
// The scripted scene the frame tests play on a Watcher whose frames they drive
// by hand: the glide toward the pointer, the split and the merge, the pulse
// ring coming with warn and alert and going with guard, a bubble (one at the
// window's top edge), the return to the pointer, the switch off and on, and
// long glides. Each test plays the steps and, after each one, checks that what
// its window shows is what a full repaint of the same fields shows.

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "overlay/model/line_tables.h"
#include "overlay/ui/shared_timer.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {

struct SceneStep {
  std::string name;
  std::function<void()> act;
  // The step changes what is drawn after its last frame and makes none after
  // it. A window Qt repaints shows the change at once: the watcher widens the
  // repaint it asked for just before Qt paints. Pushed frames go out with a
  // frame, so they show it with the next step's frames.
  bool after_frame = false;
};

// A watcher whose frames the test makes, 16 ms apart on the test's clock, and a
// second one that renders the full repaints, so that the first one's repaint
// bookkeeping is left alone.
class RepaintSceneTest : public WatcherTest {
 protected:
  RepaintSceneTest() {
    stop_timers();
    ref.rng = std::make_unique<ScriptedRandom>();
  }

  // `n` frames, 16 ms apart.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock.advance_ms(16);
      w.tick();
    }
  }

  // The pointer moved to (`px`, `py`) just now.
  void point_at(int px, int py) {
    w.mx = px;
    w.my = py;
    w.last_move = now_ms();
  }

  // Frames are driven by hand; a timer firing in between (or while the test
  // waits for a window system) would make the scene unscripted. (Switching on
  // starts them again.)
  void stop_timers() {
    for (SharedTimer* t : {w.timer, w.mouse_timer, w.scan_timer}) t->stop();
  }

  std::vector<SceneStep> scene() {
    return {
        {"first frame",
         [this] {
           w.patrol_forced = false;
           w.last_move = now_ms();
           frames(1);
         }},
        {"glide toward the pointer",
         [this] {
           point_at(200, 150);
           frames(4);
         }},
        {"split apart",
         [this] {
           w.sep_target = 22;
           frames(4);
         }},
        {"warn set after the frame adds the pulse ring",
         [this] {
           frames(1);
           w._hold_state(GuardState::warn, 10);
         },
         true},
        {"the frames with the pulse ring", [this] { frames(2); }},
        {"a finding spoken after the frame",
         [this] {
           frames(1);
           w.last_say = 0;
           w.say(QString::fromUtf8("<b>ALERT</b> · 203.0.113.9"));
         },
         true},
        {"the frames with the bubble", [this] { frames(2); }},
        {"alert while the bubble is up",
         [this] {
           w._hold_state(GuardState::alert, 10);
           frames(2);
         }},
        {"merge",
         [this] {
           w.sep_target = 0;
           frames(5);
         }},
        {"merge while gliding",
         [this] {
           point_at(600, 420);
           frames(6);
         }},
        {"bubble ends",
         [this] {
           clock.advance_ms(Watcher::BUBBLE_SHOW_MS);
           frames(1);
         }},
        {"bubble at the top edge",
         [this] {
           point_at(40, 0);
           w.say_patrol(QString::fromUtf8(SAY_LINES[1]));
           frames(8);
         }},
        {"back to the pointer after the frame",
         [this] {
           frames(1);
           w._reset_to_mouse();
         },
         true},
        {"the frame at the pointer", [this] { frames(1); }},
        {"guard set after the frame drops the pulse ring",
         [this] {
           frames(1);
           w._set_state(GuardState::guard);
         },
         true},
        {"the frames without the pulse ring", [this] { frames(2); }},
        {"spoken and switched off",
         [this] {
           w.say_patrol("<b>OFF</b>");
           frames(1);
           w.apply(false);
         }},
        {"ticks while off", [this] { frames(3); }},
        {"switched on again",
         [this] {
           w.apply(true);
           stop_timers();
           frames(1);
         }},
        {"glide across the window",
         [this] {
           point_at(700, 500);
           frames(8);
         }},
        {"a long glide",
         [this] {
           point_at(900, 700);
           frames(20);
         }},
    };
  }

  Watcher ref;
};

// Puts `step` into `steps` right after the step named `name`.
inline void insert_after(std::vector<SceneStep>& steps, const std::string& name, SceneStep step) {
  const auto at =
      std::find_if(steps.begin(), steps.end(), [&](const SceneStep& s) { return s.name == name; });
  if (at == steps.end()) {
    ADD_FAILURE() << "the scene has no step \"" << name << "\"";
    return;
  }
  steps.insert(at + 1, std::move(step));
}

}  // namespace orv::testing
