#include <gtest/gtest.h>

#include <QTextDocument>

#include "overlay/model/orb_look.h"
#include "overlay/ui/bubble.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

class SpeechTest : public WatcherTest {
 protected:
  // The orb's window position the bubble tests use, and a point inside the
  // bubble's fill that no text reaches.
  static constexpr double BX = 300, BY = 300;
  QPoint fill_point() {
    auto doc = make_bubble_document(w.say_text, look_of(w.state).text_colour, w.BUBBLE_MAX_W);
    const QRectF r = bubble_rect(doc->idealWidth(), doc->size().height(), BX, BY, w.size());
    return QPoint(int(r.left()) + 4, int(r.center().y()));
  }
  bool bubble_drawn() {
    w.x = BX + w.v.left();
    w.y = BY + w.v.top();
    const QPoint p = fill_point();
    return !transparent(render().pixel(p));
  }
};

TEST_F(SpeechTest, SayKeepsItsGapFromTheLastAcceptedText) {
  static const struct {
    int64_t at;  // ms after the first say
    const char* text;
    bool accepted;
  } steps[] = {{0, "a", true},    {1000, "b", false}, {1799, "c", false},
               {1800, "d", true}, {3599, "e", false}, {3600, "f", true}};
  const int64_t t0 = now_ms();
  QString shown;
  int64_t until = 0, last = 0;
  for (const auto& s : steps) {
    clock.set_ms(t0 + s.at);
    w.say(s.text);
    if (s.accepted) {
      shown = s.text;
      until = t0 + s.at + 2600;
      last = t0 + s.at;
    }
    EXPECT_EQ(w.say_text, shown) << s.text;
    EXPECT_EQ(w.say_until, until) << s.text;
    EXPECT_EQ(w.last_say, last) << s.text;
  }
}

TEST_F(SpeechTest, SayPatrolAlwaysReplacesAndLeavesTheGapAlone) {
  const int64_t t0 = now_ms();
  w.say_patrol("first");
  w.say("chatter");  // not held back by the announcement
  EXPECT_EQ(w.say_text, "chatter");
  EXPECT_EQ(w.last_say, t0);

  clock.set_ms(t0 + 500);
  w.say_patrol("announcement");  // replaces at once, inside the gap
  EXPECT_EQ(w.say_text, "announcement");
  EXPECT_EQ(w.say_until, t0 + 500 + 2600);
  EXPECT_EQ(w.last_say, t0);

  clock.set_ms(t0 + 1800);  // 1800 after the accepted say, whatever came between
  w.say("next");
  EXPECT_EQ(w.say_text, "next");
}

TEST_F(SpeechTest, BubbleIsDrawnForItsTimeAndNotAfter) {
  const int64_t t = now_ms();
  w.say_patrol("<b>ONLINE</b> · test");
  static const struct {
    int64_t at;
    bool drawn;
  } frames[] = {{0, true}, {1300, true}, {2599, true}, {2600, false}, {9000, false}};
  for (const auto& f : frames) {
    clock.set_ms(t + f.at);
    EXPECT_EQ(bubble_drawn(), f.drawn) << "at +" << f.at;
  }
}

TEST_F(SpeechTest, SwitchedOffNeitherWayOfSpeakingChangesAnything) {
  w.say_patrol("before");
  const QString text = w.say_text;
  const int64_t until = w.say_until, last = w.last_say;
  w.visible_on = false;
  clock.set_ms(now_ms() + 5000);
  w.say("chatter");
  w.say_patrol("announcement");
  EXPECT_EQ(w.say_text, text);
  EXPECT_EQ(w.say_until, until);
  EXPECT_EQ(w.last_say, last);
}

}  // namespace
}  // namespace orv::testing
