#pragma once
// Shared-memory buffers of one size, side by side in one memory file of their
// own (a wl_shm pool, the file named `name`, as /proc/PID/maps shows it), and
// the pixels they show. The file's pages read as
// zero, transparent pixels, until they are written.

#include <QSize>
#include <vector>

#include <wayland-client.h>

namespace orv {

class ShmBuffers {
 public:
  // `count` buffers of `size` (ARGB, premultiplied); each one's release
  // goes to `listener` with data[i], where a listener is given. valid() is
  // false where the file could not be made.
  ShmBuffers(wl_shm* shm, const char* name, QSize size, int count,
             const wl_buffer_listener* listener, void* const* data);
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;
  ~ShmBuffers();

  bool valid() const { return pixels_ != nullptr; }
  QSize size() const { return size_; }
  wl_buffer* buffer(int i) const { return buffers_[static_cast<size_t>(i)]; }
  unsigned char* pixels(int i) const { return pixels_ + bytes_ * static_cast<size_t>(i); }

 private:
  QSize size_;
  size_t bytes_ = 0;  // of one buffer
  unsigned char* pixels_ = nullptr;
  std::vector<wl_buffer*> buffers_;
};

}  // namespace orv
