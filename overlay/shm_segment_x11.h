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

class ShmSegment {
 public:
  // A segment holding an image of `size` pixels, attached by the server of
  // `conn` (one round trip); nullptr where that cannot be had: no room for it,
  // or a server on another machine, which cannot reach this one's memory.
  static std::unique_ptr<ShmSegment> make(xcb_connection_t* conn, QSize size);
  ~ShmSegment();
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;

  xcb_shm_seg_t id() const { return id_; }
  QImage& image() { return image_; }
  // Open on the image from the start to the end, so that a frame sets no
  // painter up.
  QPainter& painter() { return painter_; }

 private:
  ShmSegment(xcb_connection_t* conn, xcb_shm_seg_t id, void* memory, QSize size);

  xcb_connection_t* const conn_;
  const xcb_shm_seg_t id_;
  void* const memory_;
  QImage image_;
  QPainter painter_;
};
