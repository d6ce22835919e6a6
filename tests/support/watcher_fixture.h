#pragma once
// A Watcher on the offscreen platform with the clock in the test's hand, a
// scripted random source, and helpers to render it the way the desktop shows it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <deque>

#include "overlay/watcher.h"
#include "tests/support/fake_clock.h"

namespace orv::testing {

// Plays back the given reals and choices, then 0.99 and 0.
class ScriptedRandom final : public RandomSource {
 public:
  std::deque<double> reals;
  std::deque<std::size_t> choices;
  double uniform() override {
    if (reals.empty()) return 0.99;
    double v = reals.front();
    reals.pop_front();
    return v;
  }
  std::size_t choice(std::size_t n) override {
    if (choices.empty()) return 0;
    std::size_t v = choices.front() % n;
    choices.pop_front();
    return v;
  }
};

// A watcher's window as the desktop would show it: a transparent image with
// everything the paint handler draws.
inline QImage render_watcher(Watcher& w) {
  QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}

class WatcherTest : public ::testing::Test {
 protected:
  WatcherTest() : clock(1'765'000'000.0) {
    auto r = std::make_unique<ScriptedRandom>();
    random = r.get();
    w.rng = std::move(r);
  }

  QImage render() { return render_watcher(w); }

  FakeClock clock;
  Watcher w;
  ScriptedRandom* random = nullptr;
};

inline bool transparent(QRgb px) { return qAlpha(px) == 0; }

// The straight (not premultiplied) colour of a rendered pixel.
inline QColor colour_at(const QImage& img, int x, int y) {
  return QColor::fromRgba(qUnpremultiply(img.pixel(x, y)));
}

}  // namespace orv::testing
