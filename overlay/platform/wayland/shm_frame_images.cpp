#include "overlay/platform/wayland/shm_frame_images.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace orv {

ShmFrameImages::ShmFrameImages(QSize size, int count) : size_(size) {
  bytes_ = static_cast<size_t>(stride()) * static_cast<size_t>(size.height());
  fd_ = memfd_create("orvalune-frames", MFD_CLOEXEC);
  if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(bytes_ * static_cast<size_t>(count))) != 0)
    return;
  void* at = mmap(nullptr, bytes_ * static_cast<size_t>(count), PROT_READ | PROT_WRITE, MAP_SHARED,
                  fd_, 0);
  if (at == MAP_FAILED) return;
  at_ = static_cast<unsigned char*>(at);
  images_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Image& m = images_[static_cast<size_t>(i)];
    m.image = QImage(at_ + offset(i), size.width(), size.height(), stride(),
                     QImage::Format_ARGB32_Premultiplied);
    m.drawn.assign(static_cast<size_t>(size.height()), false);
    m.pages.assign(static_cast<size_t>(size.height()), false);
  }
}

ShmFrameImages::~ShmFrameImages() {
  images_.clear();  // before the pixels they show go
  if (at_) munmap(at_, file_size());
  if (fd_ >= 0) close(fd_);
}

void ShmFrameImages::clear(int i, const RepaintBoxes& owed, const RepaintBoxes& kept) {
  Image& m = images_[static_cast<size_t>(i)];
  const QRect all(QPoint(0, 0), size_);
  // A row that never held pixels since it was last given back reads as zero
  // already: writing zeros there would only take pages for it.
  unsigned char* const bits = at_ + offset(i);
  for (const QRect& part : owed) {
    const QRect in = part & all;
    for (int y = in.top(); y <= in.bottom(); ++y)
      if (m.drawn[static_cast<size_t>(y)])
        std::memset(bits + static_cast<size_t>(y) * stride() + in.left() * 4, 0,
                    static_cast<size_t>(in.width()) * 4);
  }
  // The frame draws inside the kept rows only.
  std::fill(m.drawn.begin(), m.drawn.end(), false);
  for (const QRect& k : kept) {
    const QRect in = k & all;
    if (!in.isEmpty())
      std::fill(m.drawn.begin() + in.top(), m.drawn.begin() + in.bottom() + 1, true);
  }
  // Rows left behind keep their pages until they add up to GIVE_BACK_BYTES:
  // each hole punched costs a call and, as the compositor maps the file too,
  // a flush of every processor's view of those pages.
  size_t left = 0;
  for (int y = 0; y < size_.height(); ++y)
    left += m.pages[static_cast<size_t>(y)] && !m.drawn[static_cast<size_t>(y)];
  if (left * static_cast<size_t>(stride()) >= GIVE_BACK_BYTES) {
    int run = -1;
    for (int y = 0; y <= size_.height(); ++y) {
      const bool gone =
          y < size_.height() && m.pages[static_cast<size_t>(y)] && !m.drawn[static_cast<size_t>(y)];
      if (gone && run < 0) run = y;
      if (!gone && run >= 0) {
        give_back(i, run, y);
        run = -1;
      }
    }
  }
  for (int y = 0; y < size_.height(); ++y)
    if (m.drawn[static_cast<size_t>(y)]) m.pages[static_cast<size_t>(y)] = true;
}

void ShmFrameImages::give_back(int i, int top, int bottom) {
  // Whole pages, or the call would only zero these rows' part of those at
  // either end, which they share with the rows beside, and these would stay.
  // What it zeroes there is transparent or painted again by the frame: all
  // that a frame shows lies inside what it owed, which was cleared.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t from =
      std::max((offset(i) + static_cast<size_t>(top) * stride()) / page * page, offset(i));
  const size_t to =
      std::min((offset(i) + static_cast<size_t>(bottom) * stride() + page - 1) / page * page,
               offset(i) + bytes_);
  if (fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(from),
                static_cast<off_t>(to - from)) != 0)
    return;  // a file that takes no holes: the pages stay
  Image& m = images_[static_cast<size_t>(i)];
  std::fill(m.pages.begin() + top, m.pages.begin() + bottom, false);
}

}  // namespace orv
