#include "overlay/platform/wayland/i3_ipc.h"

#include <algorithm>
#include <cstring>

namespace orv {

namespace {

constexpr char MAGIC[] = "i3-ipc";
constexpr int MAGIC_SIZE = sizeof(MAGIC) - 1;
constexpr int HEADER_SIZE = MAGIC_SIZE + 8;
// Far above any reply or event sway sends (a whole tree is a few hundred kB):
// a length past it means the stream is not what it should be.
constexpr uint32_t MAX_PAYLOAD = 64u << 20;

}  // namespace

QByteArray i3_ipc::message(uint32_t type, const QByteArray& payload) {
  const uint32_t header[2] = {static_cast<uint32_t>(payload.size()), type};
  QByteArray out(MAGIC, MAGIC_SIZE);
  out.append(reinterpret_cast<const char*>(header), sizeof(header));
  return out + payload;
}

std::optional<i3_ipc::Frame> I3IpcReader::next() {
  if (broken_) return std::nullopt;
  const int known = std::min<int>(buffer_.size(), MAGIC_SIZE);
  if (std::memcmp(buffer_.constData(), MAGIC, known) != 0) {
    broken_ = true;
    buffer_.clear();
    return std::nullopt;
  }
  if (buffer_.size() < HEADER_SIZE) return std::nullopt;
  uint32_t header[2];
  std::memcpy(header, buffer_.constData() + MAGIC_SIZE, sizeof(header));
  if (header[0] > MAX_PAYLOAD) {
    broken_ = true;
    buffer_.clear();
    return std::nullopt;
  }
  const int size = HEADER_SIZE + static_cast<int>(header[0]);
  if (buffer_.size() < size) return std::nullopt;
  i3_ipc::Frame frame{header[1], buffer_.mid(HEADER_SIZE, static_cast<int>(header[0]))};
  buffer_.remove(0, size);
  return frame;
}

}  // namespace orv
