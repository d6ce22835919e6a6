// Steady frames of the companion, situation by situation: the time of one frame
// (pointer sample, tick, paint and push) and the heap allocations it makes,
// which should be none. A frame that allocates costs a lock-free fast path at
// best and a trip into the kernel at worst, sixty times a second all day.
//
// Each situation runs on a fresh watcher with its timers stopped; the frames
// are driven by hand on the real clock, and the counts start after a warm-up
// that fills whatever a frame keeps between frames. Where DISPLAY is set the
// frames go to that X server as the program's do (frame push, window shape);
// otherwise Qt paints them on its offscreen platform.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWindow>
#include <QtMath>  // M_PI, which a strict C++ library need not declare
#include <cmath>
#include <memory>

#include "bench/allocation_count.h"
#include "core/clock.h"
#include "overlay/ui/shared_timer.h"
#include "overlay/ui/watcher.h"

namespace orv {

namespace {

// The pointer where the situation puts it.
class ScriptedPointer final : public PointerSource {
 public:
  QPoint at;
  QPoint pos() override { return at; }
  QPoint sample() override { return at; }
};

// Never a chatter line: a bubble comes only where the situation puts one.
class Quiet final : public RandomSource {
 public:
  double uniform() override { return 0.99; }
  std::size_t choice(std::size_t) override { return 0; }
};

struct Situation {
  // Sets the scene up once, before the warm-up.
  void (*setup)(Watcher&);
  // Moves the pointer and the scene before frame `n`.
  void (*before_frame)(Watcher&, ScriptedPointer&, int n);
};

QPoint centre(const Watcher& w) { return w.v.center(); }

// The pointer in use, so the orb keeps following it.
void following(Watcher& w) { w.last_move = orv::now_ms(); }

const Situation STILL{[](Watcher&) {},
                      [](Watcher& w, ScriptedPointer& p, int n) {
                        // 1 px every 25 frames, as a hand resting on the mouse.
                        p.at = centre(w) + QPoint((n / 25) % 2, 0);
                        following(w);
                      }};

const Situation MOVING{[](Watcher&) {},
                       [](Watcher& w, ScriptedPointer& p, int n) {
                         // Round a circle of 300 px in two seconds: 15.7 px a frame.
                         const double a = n * 2 * M_PI / 120;
                         p.at = centre(w) + QPoint(int(300 * std::cos(a)), int(300 * std::sin(a)));
                         following(w);
                       }};

// Patrol without a bubble: the next patrol line is kept due only later,
// however long the frames take (under Wine 600 of them outlast the gap
// between two lines).
const Situation PATROL{
    [](Watcher& w) { w.patrol_forced = true; },
    [](Watcher& w, ScriptedPointer&, int) { w.last_patrol_say = orv::now_ms(); }};

// Patrol with the first patrol line up all the time.
const Situation BUBBLE{[](Watcher& w) { w.patrol_forced = true; },
                       [](Watcher& w, ScriptedPointer&, int) {
                         w.say_until = orv::now_ms() + Watcher::BUBBLE_SHOW_MS;
                       }};

const Situation ALERT{[](Watcher& w) { w._set_state(GuardState::alert); },
                      [](Watcher& w, ScriptedPointer& p, int n) { STILL.before_frame(w, p, n); }};

void frame(Watcher& w) {
  w.read_mouse();
  w.tick();
  // Qt's own repaint, where it paints, runs from the event loop.
  QCoreApplication::processEvents();
}

// The greeting comes a fixed time after the watcher was made, in real time:
// let it come and clear it, so it cannot land in the counted frames.
void wait_for_greeting(Watcher& w) {
  QElapsedTimer made;
  made.start();
  while (w.say_until == 0 && made.elapsed() < Watcher::GREETING_DELAY_MS * 4)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  w.say_until = 0;
}

constexpr int WARM_UP_FRAMES = 240;

// A watcher in situation `s` after the warm-up; `n` the next frame's number.
std::unique_ptr<Watcher> warmed_up(const Situation& s, int& n) {
  auto made = std::make_unique<Watcher>();
  Watcher& w = *made;
  w.timer->stop();
  w.mouse_timer->stop();
  w.scan_timer->stop();
  auto pointer = std::make_unique<ScriptedPointer>();
  ScriptedPointer& p = *pointer;
  p.at = centre(w);
  w.pointer = std::move(pointer);
  w.rng = std::make_unique<Quiet>();
  w.show();
  wait_for_greeting(w);
  s.setup(w);
  for (n = 0; n < WARM_UP_FRAMES; ++n) {
    s.before_frame(w, p, n);
    frame(w);
  }
  return made;
}

// A window that is not shown (no desktop) is not painted: its frames would
// count nothing.
const char* const NOT_SHOWN = "the watcher's window is not shown, so no frame is painted";

void BM_Frame(benchmark::State& state, const Situation& s) {
  int n = 0;
  const std::unique_ptr<Watcher> made = warmed_up(s, n);
  Watcher& w = *made;
  if (!w.windowHandle() || !w.windowHandle()->isExposed()) return state.SkipWithError(NOT_SHOWN);
  auto& p = static_cast<ScriptedPointer&>(*w.pointer);
  const uint64_t before = orv::bench::allocation_count();
  for (auto _ : state) {
    s.before_frame(w, p, n++);
    frame(w);
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      double(orv::bench::allocation_count() - before), benchmark::Counter::kAvgIterations);
}

// The painting alone, of one frame of the situation over and over, into an
// image with a painter kept open on it, as the frame push paints.
void BM_Paint(benchmark::State& state, const Situation& s) {
  int n = 0;
  const std::unique_ptr<Watcher> w = warmed_up(s, n);
  const QRect box = repaint_boxes(w->drawn_bounds()).bounding_rect();
  QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&img);
  const uint64_t before = orv::bench::allocation_count();
  for (auto _ : state) {
    img.fill(Qt::transparent);
    painter.setTransform(QTransform::fromTranslate(-box.left(), -box.top()));
    w->paint_companion(painter, QTransform());
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(
      double(orv::bench::allocation_count() - before), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Frame, still, STILL)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK_CAPTURE(BM_Frame, moving, MOVING)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK_CAPTURE(BM_Frame, patrol, PATROL)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK_CAPTURE(BM_Frame, bubble, BUBBLE)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK_CAPTURE(BM_Frame, alert, ALERT)->Unit(benchmark::kMicrosecond)->Iterations(600);

BENCHMARK_CAPTURE(BM_Paint, still, STILL)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Paint, moving, MOVING)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Paint, bubble, BUBBLE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Paint, alert, ALERT)->Unit(benchmark::kMicrosecond);

}  // namespace orv
