#pragma once
// A block of memory the program shares with the X server (MIT-SHM): the
// program paints a frame into the image it holds, and the server reads the
// pixels from it on a ShmPutImage request instead of taking them through the
// socket.

#include <QImage>
#include <QPainter>
#include <QSize>
#include <memory>

#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace orv {

class ShmSegment {
 public:
  // A segment holding an image of `size` pixels, or nullptr where the system
  // has no room for it. The server is asked to attach it with the request
  // `attached()` numbers; that fails (a MIT-SHM error) where the server cannot
  // reach this machine's memory, as on a remote display.
  static std::unique_ptr<ShmSegment> make(xcb_connection_t* conn, QSize size);
  ~ShmSegment();
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  xcb_shm_seg_t id() const { return id_; }
  unsigned int attached() const { return attached_; }
  QImage& image() { return image_; }
  // Open on the image from the start to the end, so that a frame sets no
  // painter up.
  QPainter& painter() { return painter_; }

 private:
  ShmSegment(xcb_connection_t* conn, void* memory, QSize size);

  xcb_connection_t* const conn_;
  const xcb_shm_seg_t id_;
  unsigned int attached_ = 0;
  void* const memory_;
  QImage image_;
  QPainter painter_;
};

}  // namespace orv
