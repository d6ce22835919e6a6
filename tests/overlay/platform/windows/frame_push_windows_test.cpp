// The frames a layered window takes from the Windows pusher, read back from the
// screen (under Wine on an Xvfb without a compositing manager, the window's
// pixels land on the screen over the black root as they are): after every
// frame of a scene of translucent discs that glide, jump, shrink, go and change
// colour, the screen must show what a full render of the same discs shows. A
// box left uncleared, copied to the wrong place, an old place not cleared, or
// the window's pixels between and beyond the boxes lost shows here.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "overlay/platform/frame_push.h"
#include "overlay/platform/overlay_window.h"
#include "tests/support/watcher_fixture.h"

namespace orv::testing {
namespace {

// The screen's pixels within `at`, as 0xffRRGGBB: Qt copies them out of the
// screen's device context. (The top byte there is the window's alpha on this
// server; only the colour counts.)
QImage screen_within(const QRect& at) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, at.x(), at.y(), at.width(), at.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// A translucent disc with a glow that fades out, as the companion's orbs are drawn.
struct Disc {
  QPointF centre;
  double radius = 0;
  QColor colour;
  bool operator==(const Disc& o) const {
    return centre == o.centre && radius == o.radius && colour == o.colour;
  }
};

void paint_discs(QPainter& p, const std::vector<Disc>& discs) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  for (const Disc& d : discs) {
    QRadialGradient glow(d.centre, d.radius);
    glow.setColorAt(0, d.colour);
    QColor edge = d.colour;
    edge.setAlpha(0);
    glow.setColorAt(1, edge);
    p.setBrush(glow);
    p.drawEllipse(d.centre, d.radius, d.radius);
  }
}

// The whole pixels a disc's drawing can touch.
QRect box_of(const Disc& d) {
  return QRectF(d.centre - QPointF(d.radius + 1, d.radius + 1),
                QSizeF(2 * d.radius + 2, 2 * d.radius + 2))
      .toAlignedRect();
}

class WindowsFramePushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("windows"))
      GTEST_SKIP() << "needs the Windows platform";
    make_overlay_window(window, QGuiApplication::primaryScreen(), QRect(20, 30, 480, 160));
    push = make_frame_push(window, [this](QPainter& p) { paint_discs(p, discs); });
    ASSERT_NE(push, nullptr) << "the overlay window is no layered window";
    window.show();
    for (int i = 0; i < 200 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }

  // One frame: the discs become `now`, and the boxes of those that changed (or
  // of `every` one), where they were and where they are, are pushed.
  void frame(const std::vector<Disc>& now, bool every = false) {
    RepaintBoxes boxes;
    for (size_t i = 0; i < std::max(discs.size(), now.size()); ++i) {
      const bool was = i < discs.size(), is = i < now.size();
      if (!every && was && is && discs[i] == now[i]) continue;
      if (was) boxes.add(box_of(discs[i]));
      if (is) boxes.add(box_of(now[i]));
    }
    discs = now;
    push->push(boxes);
  }

  // What the screen must show over `area` (the window's own by default): a
  // full render of the discs in the window, over black.
  QImage full_render(QRect area = QRect()) const {
    if (area.isNull()) area = window.geometry();
    QImage img(window.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint_discs(p, discs);
    p.end();
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    const QPoint at = window.geometry().topLeft() - area.topLeft();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb px = img.pixel(x, y);  // premultiplied: its colour over black
        if (out.rect().contains(at + QPoint(x, y)))
          out.setPixel(at + QPoint(x, y), qRgb(qRed(px), qGreen(px), qBlue(px)));
      }
    return out;
  }

  // How the screen over `area` (the window's own by default) differs from
  // `want` ("" when it does not), given a moment: Wine may put the pixels on
  // the X server after the push returns.
  std::string screen_differs_from(const QImage& want, QRect area = QRect()) {
    if (area.isNull()) area = window.geometry();
    std::string differs;
    QElapsedTimer waited;
    waited.start();
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      const QImage shown = screen_within(area);
      if (shown.isNull()) return "the screen cannot be read";
      differs = first_difference(shown, want);
    } while (!differs.empty() && waited.elapsed() < 10000);
    return differs;
  }

  QWidget window;
  std::vector<Disc> discs;
  std::unique_ptr<FramePush> push;
};

TEST_F(WindowsFramePushTest, TheScreenShowsAFullRenderAfterEveryFrame) {
  const QColor sky(56, 189, 248, 200), gold(255, 215, 0, 160), ember(255, 140, 0, 230);
  const Disc a{{60, 80}, 30, sky}, b{{240, 80}, 30, gold}, c{{420, 80}, 30, ember};
  const struct Step {
    const char* name;
    std::vector<Disc> discs;
  } steps[] = {
      {"first frame: three discs apart", {a, b, c}},
      {"the first glides a little", {{{63.4, 81.7}, 30, sky}, b, c}},
      // The boxes lie at both ends: the second disc between them, within their
      // bounding rectangle, must keep the window's pixels.
      {"both ends change, the middle stays", {{{66.8, 83.4}, 30, gold}, b, {{417, 78}, 30, sky}}},
      {"the first jumps far", {{{150, 40}, 30, gold}, b, {{417, 78}, 30, sky}}},
      {"the middle one shrinks",
       {{{150, 40}, 30, gold}, {{240, 80}, 12, gold}, {{417, 78}, 30, sky}}},
      {"overlapping discs", {{{150, 40}, 30, gold}, {{170, 60}, 30, ember}, {{417, 78}, 30, sky}}},
      {"past the window's edges",
       {{{150, 40}, 30, gold}, {{170, 60}, 30, ember}, {{470, 10}, 30, sky}}},
      {"one goes", {{{150, 40}, 30, gold}, {{170, 60}, 30, ember}}},
      {"all go", {}},
      {"back again", {a, b, c}},
  };
  for (const Step& s : steps) {
    frame(s.discs);
    EXPECT_EQ(screen_differs_from(full_render()), "") << s.name;
  }
  std::printf(
      "not shown under Wine: the layered window's alpha (the screen is read as colour over "
      "black), and its pixels blended over the desktop\n");
}

// The window is resized (the desktop it covers changed), and the frame after
// it pushes every disc, as the companion's frames do: the window shows them
// all, in its new part too, and nothing beyond its new edges.
TEST_F(WindowsFramePushTest, AResizedWindowShowsTheWholeFrame) {
  const QColor sky(56, 189, 248, 200), ember(255, 140, 0, 230);
  frame({{{60, 80}, 30, sky}, {{400, 80}, 30, ember}});
  EXPECT_EQ(screen_differs_from(full_render()), "") << "before";
  const struct Step {
    const char* name;
    QSize size;
    std::vector<Disc> discs;
  } steps[] = {
      {"grown", {640, 220}, {{{60, 80}, 30, sky}, {{400, 80}, 30, ember}, {{590, 180}, 30, sky}}},
      {"shrunk", {440, 120}, {{{60, 80}, 30, ember}, {{400, 80}, 30, sky}, {{590, 180}, 30, sky}}},
  };
  const QRect largest(window.pos(), steps[0].size);
  for (const Step& s : steps) {
    window.resize(s.size);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    frame(s.discs, true);
    EXPECT_EQ(screen_differs_from(full_render(largest), largest), "") << s.name;
  }
}

}  // namespace
}  // namespace orv::testing
