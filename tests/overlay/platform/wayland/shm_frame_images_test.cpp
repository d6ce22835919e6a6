// The layer's frame images in one memory file: frames drawn by turns in two
// images, as the layer's pusher draws them (each image owes every box that
// changed since it was last drawn, and a frame draws inside this frame's boxes
// only), must show exactly the last frame's pixels, and the file must hold
// memory only for rows near where the companion is, not for every row it has
// been over, nor for rows it never drew in.

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "overlay/platform/wayland/shm_frame_images.h"

namespace orv {

namespace {

const QSize SIZE(3840, 2160);  // a 4K output: a row is 15 KB
const QRgb ORB = qRgba(255, 200, 0, 255);

// Whether each row of image `i` holds memory (a page of it is in the file).
std::vector<bool> resident_rows(ShmFrameImages& images, int i) {
  const long page = sysconf(_SC_PAGESIZE);
  const auto at = reinterpret_cast<uintptr_t>(images.image(i).constBits());
  const size_t bytes = static_cast<size_t>(images.stride()) * SIZE.height();
  const uintptr_t from = at & ~static_cast<uintptr_t>(page - 1);
  std::vector<unsigned char> pages((at + bytes - from + page - 1) / page);
  mincore(reinterpret_cast<void*>(from), at + bytes - from, pages.data());
  std::vector<bool> rows(static_cast<size_t>(SIZE.height()));
  for (int y = 0; y < SIZE.height(); ++y) {
    const uintptr_t first = at + static_cast<size_t>(y) * images.stride();
    const uintptr_t last = first + images.stride() - 1;
    for (uintptr_t p = (first - from) / page; p <= (last - from) / page; ++p)
      if (pages[p] & 1) rows[static_cast<size_t>(y)] = true;
  }
  return rows;
}

// Frames of one companion box at the given places, drawn as the pusher draws
// them: the last frame's box and this one's are repainted.
class Frames {
 public:
  Frames() : images(SIZE, 2) {}

  // `held`: the compositor still holds both images, the frame waits (its
  // boxes stay owed).
  void draw(const QRect& now, bool held = false) {
    RepaintBoxes r;
    r.add(painted_);
    r.add(now);
    for (RepaintBoxes& o : owed_) o.add(r);
    painted_ = now;
    if (held) return;
    const int i = next_;
    images.clear(i, owed_[i], r);
    QPainter p(&images.image(i));
    p.fillRect(now, QColor::fromRgba(ORB));
    owed_[i] = RepaintBoxes();
    last_ = i;
    next_ = 1 - next_;
  }

  // Where the last image drawn differs from the picture it should show: the
  // box opaque, all else transparent.
  int wrong_pixels() {
    const QImage& shown = images.image(last_);
    int wrong = 0;
    for (int y = 0; y < SIZE.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
      for (int x = 0; x < SIZE.width(); ++x)
        wrong += row[x] != (painted_.contains(x, y) ? ORB : 0u);
    }
    return wrong;
  }

  ShmFrameImages images;

 private:
  QRect painted_;
  RepaintBoxes owed_[2];
  int next_ = 0;
  int last_ = 0;
};

TEST(ShmFrameImagesTest, NewImagesAreTransparentAndHoldNoMemory) {
  ShmFrameImages images(SIZE, 2);
  ASSERT_TRUE(images.valid());
  for (int i = 0; i < 2; ++i) {
    const std::vector<bool> rows = resident_rows(images, i);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), true), 0) << "image " << i;
  }
}

TEST(ShmFrameImagesTest, ShowsTheLastFrameAndHoldsOnlyRowsNearIt) {
  // Rows left behind may keep their memory until they add up to 2 MB.
  const int behind = (2 << 20) / (SIZE.width() * 4) + 2;
  const struct {
    const char* name;
    std::vector<QRect> path;   // the box, frame by frame
    std::vector<size_t> held;  // frames that wait
  } cases[] = {
      {"down the whole image, 4 px a frame",
       [] {
         std::vector<QRect> v;
         for (int y = 0; y + 200 <= SIZE.height(); y += 4) v.push_back(QRect(600, y, 200, 200));
         return v;
       }(),
       {}},
      {"up the whole image, 3 px a frame",
       [] {
         std::vector<QRect> v;
         for (int y = SIZE.height() - 200; y >= 0; y -= 3) v.push_back(QRect(3000, y, 200, 200));
         return v;
       }(),
       {}},
      {"across the whole width, on the same rows",
       [] {
         std::vector<QRect> v;
         for (int x = 0; x + 200 <= SIZE.width(); x += 8) v.push_back(QRect(x, 500, 200, 200));
         return v;
       }(),
       {}},
      {"a jump from the top to the bottom and a rest there",
       {QRect(100, 0, 300, 300), QRect(100, 2, 300, 300), QRect(3000, 880, 300, 300),
        QRect(3000, 880, 300, 300), QRect(3000, 880, 300, 300)},
       {}},
      {"a small box in one place (a resting orb breathing)",
       {QRect(50, 50, 60, 60), QRect(48, 48, 64, 64), QRect(50, 50, 60, 60), QRect(48, 48, 64, 64)},
       {}},
      {"frames that waited while the box moved on",
       {QRect(0, 0, 100, 100), QRect(40, 40, 100, 100), QRect(80, 80, 100, 100),
        QRect(120, 120, 100, 100), QRect(1000, 1500, 100, 100), QRect(1000, 1504, 100, 100),
        QRect(1000, 1508, 100, 100)},
       {2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Frames frames;
    ASSERT_TRUE(frames.images.valid());
    for (size_t n = 0; n < c.path.size(); ++n)
      frames.draw(c.path[n], std::count(c.held.begin(), c.held.end(), n) > 0);
    // Each image drew last in one of the last two frames, around both
    // boxes. Rows away from them that hold memory are what was left behind,
    // less than 2 MB, and, where the box moved on each frame, right behind
    // it. (Looked at before the pixels are read: reading a page that holds
    // no memory gives it some.)
    const QRect last_two = c.path.back() | c.path[c.path.size() - 3];
    for (int i = 0; i < 2; ++i) {
      const std::vector<bool> rows = resident_rows(frames.images, i);
      int away = 0, far = 0;
      for (int y = 0; y < SIZE.height(); ++y) {
        const bool held = rows[static_cast<size_t>(y)];
        away += held && (y < last_two.top() || y > last_two.bottom());
        far += held && (y < last_two.top() - behind || y > last_two.bottom() + behind);
      }
      EXPECT_LT(away, behind) << "image " << i << ": rows holding memory away from the box";
      if (c.held.empty()) {
        EXPECT_EQ(far, 0) << "image " << i << ": rows far behind the box";
      }
    }
    EXPECT_EQ(frames.wrong_pixels(), 0);
  }
}

}  // namespace

}  // namespace orv
