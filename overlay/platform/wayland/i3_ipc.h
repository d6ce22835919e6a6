#pragma once
// The i3 IPC framing that sway speaks on $SWAYSOCK: each message is "i3-ipc",
// the payload's length and the message's type (both 32-bit, in the host's byte
// order), then the payload (JSON). Replies carry the type of their request;
// events the high bit set and the event's number.

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace orv {

namespace i3_ipc {

constexpr uint32_t RUN_COMMAND = 0;
constexpr uint32_t SUBSCRIBE = 2;
constexpr uint32_t EVENT = 0x80000000u;
constexpr uint32_t WORKSPACE_EVENT = EVENT | 0;
constexpr uint32_t BINDING_EVENT = EVENT | 5;

QByteArray message(uint32_t type, const QByteArray& payload);

struct Frame {
  uint32_t type = 0;
  QByteArray payload;
};

}  // namespace i3_ipc

// Cuts the bytes read from a socket into whole frames, however they arrived.
class I3IpcReader {
 public:
  void feed(const QByteArray& bytes) { buffer_ += bytes; }
  // The next whole frame, or nullopt until more bytes come (or for good, once
  // the stream holds something that is no frame).
  std::optional<i3_ipc::Frame> next();
  // The stream held something that is no frame: nothing more can be read.
  bool broken() const { return broken_; }

 private:
  QByteArray buffer_;
  bool broken_ = false;
};

}  // namespace orv
