#include "overlay/motion_gated_pointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window system in the test's hand: the pointer is where the test puts it,
// and a move is reported only while the source listens, as the X server
// reports raw motion only to a client that selected it.
class ScriptedPointer final : public MotionGatedPointer {
 public:
  explicit ScriptedPointer(QPoint at) : at_(at) { start(); }

  // A device's move: reported when listening.
  void move(QPoint to) {
    at_ = to;
    if (!listening) return;
    ++reports;
    motion_seen();
  }
  // A warp: never reported.
  void warp(QPoint to) { at_ = to; }

  int asks = 0;
  int reports = 0;
  bool listening = false;

 protected:
  QPoint ask() override {
    ++asks;
    return at_;
  }
  void listen(bool on) override { listening = on; }

 private:
  QPoint at_;
};

struct Step {
  enum Kind { SAMPLE, MOVE, WARP, POS } kind;
  QPoint point;            // MOVE, WARP: where to; SAMPLE, POS: the answer wanted
  bool asks = false;       // SAMPLE: whether it asks the window system
  bool listening = false;  // SAMPLE: listening afterwards
};

constexpr QPoint A(10, 10), B(40, 10), C(70, 20), D(71, 20);

Step sample(QPoint want, bool asks, bool listening) {
  return {Step::SAMPLE, want, asks, listening};
}

std::vector<Step> quiet(QPoint at, int samples) {
  return std::vector<Step>(samples, sample(at, false, true));
}

std::vector<Step> join(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(MotionGatedPointer, AsksOnlyWhenThePointerMayHaveMoved) {
  const int W = MotionGatedPointer::WARP_CHECK_SAMPLES;
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"at rest, only the warp check asks",
       join({quiet(A, W - 1), {sample(A, true, true)}, quiet(A, W - 1), {sample(A, true, true)}})},
      {"a reported move is seen by the next sample, then every sample asks until the pointer "
       "rests, once more after listening again, then no more",
       join({{{Step::MOVE, B},
              sample(B, true, false),
              {Step::MOVE, C},
              sample(C, true, false),
              sample(C, true, true),
              sample(C, true, true)},
             quiet(C, W - 1)})},
      {"a move made just as listening starts again is caught by the extra question",
       join({{{Step::MOVE, B},
              sample(B, true, false),
              sample(B, true, true),
              {Step::WARP, C},
              sample(C, true, false),
              sample(C, true, true),
              sample(C, true, true)},
             quiet(C, W - 1)})},
      {"a warp is seen by the warp check",
       join({{{Step::WARP, D}}, quiet(A, W - 1), {sample(D, true, false)}})},
      {"pos asks at once, and samples repeat its answer",
       join({quiet(A, W - 1), {{Step::WARP, D}, {Step::POS, D}}, quiet(D, W - 1)})},
  };
  for (const auto& c : cases) {
    ScriptedPointer p(A);
    for (int i = 0; i < p.WARP_CHECK_SAMPLES; ++i) p.sample();  // settled at rest
    ASSERT_TRUE(p.listening) << c.name;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const int asked = p.asks;
      switch (s.kind) {
        case Step::MOVE: p.move(s.point); break;
        case Step::WARP: p.warp(s.point); break;
        case Step::POS: EXPECT_EQ(p.pos(), s.point) << c.name << ", step " << i; break;
        case Step::SAMPLE:
          EXPECT_EQ(p.sample(), s.point) << c.name << ", step " << i;
          EXPECT_EQ(p.asks > asked, s.asks) << c.name << ", step " << i;
          EXPECT_EQ(p.listening, s.listening) << c.name << ", step " << i;
          break;
      }
    }
  }
}

// With nobody sampling (the companion switched off), a moving pointer is
// reported once, not at every move.
TEST(MotionGatedPointer, OneReportUntilTheNextSample) {
  ScriptedPointer p(A);
  for (QPoint to : {B, C, D}) p.move(to);
  EXPECT_EQ(p.reports, 1);
  EXPECT_FALSE(p.listening);
  EXPECT_EQ(p.sample(), D);
}

}  // namespace
