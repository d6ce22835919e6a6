#pragma once
// A Watcher on the offscreen platform with the clock in the test's hand, a
// scripted random source, and helpers to render it the way the desktop shows it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <deque>
#include <string>

#include "overlay/ui/watcher.h"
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

// The scene of `from` (where the companion is, how it breathes, its state,
// bubble and switch) set on `to` and rendered as a full repaint: what a frame
// of `from` must show, rendered on a second watcher so that the first one's
// repaint bookkeeping is left alone.
inline QImage full_repaint_of(const Watcher& from, Watcher& to) {
  to.desk = from.desk;
  to.v = from.v;
  to.setGeometry(from.geometry());
  to.x = from.x;
  to.y = from.y;
  to.sep = from.sep;
  to.phase = from.phase;
  to.radius = from.radius;
  to.radius_base = from.radius_base;
  to.state = from.state;
  to.say_text = from.say_text;
  to.say_until = from.say_until;
  to.visible_on = from.visible_on;
  // Tells the reference's window shape what is drawn, as a frame does: while
  // switched off a platform may paint the cores to keep them taking presses.
  to.request_repaint();
  return render_watcher(to);
}

// "" when the images are equal, else how many pixels differ and the first.
inline std::string first_difference(const QImage& got, const QImage& want) {
  if (got.size() != want.size()) return "size differs";
  int count = 0;
  QPoint first(-1, -1);
  for (int py = 0; py < got.height(); ++py)
    for (int px = 0; px < got.width(); ++px)
      if (got.pixel(px, py) != want.pixel(px, py) && count++ == 0) first = {px, py};
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, first at (" + std::to_string(first.x()) + ", " +
         std::to_string(first.y()) + ")";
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
