#pragma once
// Images of one size, side by side in one memory file that the compositor
// maps too (a wl_shm pool). A page of the file that was never written reads
// as zero, a transparent pixel, and takes no memory, so only the rows frames
// drew in hold memory: a desktop-sized image whose companion keeps to a few
// hundred rows costs those rows, not 32 MB. Rows the companion has left are
// given back to the system (a hole punched in the file) once they add up to
// a couple of megabytes.

#include <QImage>
#include <QSize>
#include <vector>

#include "overlay/model/repaint_boxes.h"

namespace orv {

class ShmFrameImages {
 public:
  // `count` images of `size`, all transparent. valid() is false where the
  // file could not be made.
  ShmFrameImages(QSize size, int count);
  ShmFrameImages(const ShmFrameImages&) = delete;
  ShmFrameImages& operator=(const ShmFrameImages&) = delete;
  ~ShmFrameImages();

  bool valid() const { return at_ != nullptr; }
  int fd() const { return fd_; }
  size_t file_size() const { return bytes_ * images_.size(); }
  size_t offset(int i) const { return bytes_ * static_cast<size_t>(i); }
  int stride() const { return size_.width() * 4; }
  QImage& image(int i) { return images_[static_cast<size_t>(i)].image; }

  // Makes image `i` transparent within `owed` (its pixels) before a frame
  // that draws only inside the rows of `kept`. No other process may read the
  // image meanwhile (the compositor has released it).
  void clear(int i, const RepaintBoxes& owed, const RepaintBoxes& kept);

 private:
  struct Image {
    QImage image;
    std::vector<bool> drawn;  // rows that may hold other pixels than transparent ones
    std::vector<bool> pages;  // rows that may hold pages
  };

  // The pages of rows [top, bottom) of image `i`, which hold only transparent
  // pixels, given back.
  void give_back(int i, int top, int bottom);

  static constexpr size_t GIVE_BACK_BYTES = 2 << 20;

  QSize size_;
  size_t bytes_ = 0;  // of one image
  int fd_ = -1;
  unsigned char* at_ = nullptr;
  std::vector<Image> images_;
};

}  // namespace orv
