#include "overlay/platform/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

namespace orv {

ShmBuffers::ShmBuffers(wl_shm* shm, const char* name, QSize size, int count,
                       const wl_buffer_listener* listener, void* const* data)
    : size_(size) {
  const int stride = size.width() * 4;
  bytes_ = static_cast<size_t>(stride) * static_cast<size_t>(size.height());
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) return;
  const size_t all = bytes_ * static_cast<size_t>(count);
  if (ftruncate(fd, static_cast<off_t>(all)) == 0) {
    void* at = mmap(nullptr, all, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at != MAP_FAILED) {
      pixels_ = static_cast<unsigned char*>(at);
      wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(all));
      for (int i = 0; i < count; ++i) {
        wl_buffer* b =
            wl_shm_pool_create_buffer(pool, static_cast<int32_t>(bytes_) * i, size.width(),
                                      size.height(), stride, WL_SHM_FORMAT_ARGB8888);
        if (listener) wl_buffer_add_listener(b, listener, data[i]);
        buffers_.push_back(b);
      }
      wl_shm_pool_destroy(pool);
    }
  }
  close(fd);
}

ShmBuffers::~ShmBuffers() {
  for (wl_buffer* b : buffers_) wl_buffer_destroy(b);
  if (pixels_) munmap(pixels_, bytes_ * buffers_.size());
}

}  // namespace orv
