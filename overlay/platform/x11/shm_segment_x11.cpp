#include "overlay/platform/x11/shm_segment_x11.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace orv {

std::unique_ptr<ShmSegment> ShmSegment::make(xcb_connection_t* conn, QSize size) {
  const size_t bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
  const int shm = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm < 0) return nullptr;
  void* memory = shmat(shm, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shm, IPC_RMID, nullptr);
    return nullptr;
  }
  std::unique_ptr<ShmSegment> segment(new ShmSegment(conn, memory, size));
  segment->attached_ = xcb_shm_attach(conn, segment->id_, static_cast<uint32_t>(shm), 1).sequence;
  // Gone once both sides let go, a crash included. Linux lets the server
  // attach a segment so marked; a system that does not refuses the attach,
  // and the frames go in plain requests.
  shmctl(shm, IPC_RMID, nullptr);
  return segment;
}

ShmSegment::ShmSegment(xcb_connection_t* conn, void* memory, QSize size)
    : conn_(conn),
      id_(xcb_generate_id(conn)),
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

}  // namespace orv
