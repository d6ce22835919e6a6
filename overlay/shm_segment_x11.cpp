#include "overlay/shm_segment_x11.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

std::unique_ptr<ShmSegment> ShmSegment::make(xcb_connection_t* conn, QSize size) {
  const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
  const int shm = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm < 0) return nullptr;
  void* memory = shmat(shm, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shm, IPC_RMID, nullptr);
    return nullptr;
  }
  const xcb_shm_seg_t id = xcb_generate_id(conn);
  xcb_generic_error_t* error =
      xcb_request_check(conn, xcb_shm_attach_checked(conn, id, static_cast<uint32_t>(shm), 1));
  // Both sides hold it now (or the server never will): it goes when both let
  // go, a crash included.
  shmctl(shm, IPC_RMID, nullptr);
  if (error) {
    free(error);
    shmdt(memory);
    return nullptr;
  }
  return std::unique_ptr<ShmSegment>(new ShmSegment(conn, id, memory, size));
}

ShmSegment::ShmSegment(xcb_connection_t* conn, xcb_shm_seg_t id, void* memory, QSize size)
    : conn_(conn),
      id_(id),
      memory_(memory),
      image_(static_cast<uchar*>(memory), size.width(), size.height(), size.width() * 4,
             QImage::Format_ARGB32_Premultiplied) {
  painter_.begin(&image_);
}

ShmSegment::~ShmSegment() {
  painter_.end();
  // The server lets go after every request sent before this one.
  xcb_shm_detach(conn_, id_);
  shmdt(memory_);
}
