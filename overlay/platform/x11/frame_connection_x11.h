#pragma once
// A connection to the X server of the program's own for what every frame
// sends: the frame's pixels, the bounding shape that lets them in, and the
// question where the pointer is. The server handles one connection's requests
// in the order they were sent, so the shape a frame grows is in place before
// the pixels it lets in, and the answer to a question sent after a frame's
// pixels shows that the server has read them (a shared segment they came from
// may then be written again). One frame's requests leave together, in one
// write. No thread waits on the connection and it asks for no events, so an
// answer waits in the socket until a frame or a sample takes it, without
// waking the program.

#include <QMetaObject>
#include <QPoint>
#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

namespace orv {

class FrameConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // The program's frame connection, made on first use and kept while someone
  // holds it; nullptr off X11 or where the server takes no further client.
  static std::shared_ptr<FrameConnection> shared();

  // The connection on which the pixels of `win` go: the frame connection where
  // a pusher sends them there, else Qt's (whose repainting then draws them).
  static xcb_connection_t* of_pixels(xcb_window_t win);

  FrameConnection(xcb_connection_t* conn, xcb_window_t root);
  ~FrameConnection();
  FrameConnection(const FrameConnection&) = delete;
  FrameConnection& operator=(const FrameConnection&) = delete;

  xcb_connection_t* get() const { return conn_; }
  xcb_window_t root() const { return root_; }

  // A pusher sends the pixels of `win` here from now on, until it drops it.
  void carry(xcb_window_t win);
  void drop(xcb_window_t win);
  bool carries_any() const { return !carried_.empty(); }

  // Asks where the pointer is with the next send(), after all sent before it.
  void want_answer() { wanted_ = true; }
  // Writes what is queued, with the question after it when one is wanted.
  void send();
  // Takes the answers that have arrived, without waiting for any.
  void take_answers();
  // Waits for the answers to every question sent (rarely needed: each comes
  // within a frame).
  void wait_answers();
  // Asks now and waits for the answer.
  void ask_now();

  // Whether a question is out with no answer read yet, and when the newest
  // one was sent.
  bool asking() const { return count_ > 0; }
  Clock::time_point newest_asked_at() const;

  // The last answer read: the pointer in the server's pixels, and when its
  // question was sent (an epoch's start before any).
  QPoint pointer() const { return pointer_; }
  Clock::time_point pointer_asked_at() const { return pointer_asked_at_; }

  // Whether the server has handled the request with sequence number
  // `sequence`: an answer to a question sent after it has been read.
  bool handled(unsigned int sequence) const;

  // Whether the server refused a request of the extension with this major
  // opcode since the connection was made.
  bool refused(uint8_t major_opcode) const { return refused_[major_opcode]; }

 private:
  struct Question {
    unsigned int sequence;
    Clock::time_point asked_at;
  };
  static constexpr size_t MAX_QUESTIONS = 8;

  void ask();
  // The oldest question out: its answer (or error) taken when `reply` or
  // `error` came; nullptr for both when the server gave nothing.
  void answered(xcb_query_pointer_reply_t* reply, xcb_generic_error_t* error);
  void take_errors();

  xcb_connection_t* const conn_;
  const xcb_window_t root_;
  QMetaObject::Connection before_sleep_;
  std::vector<xcb_window_t> carried_;
  std::array<Question, MAX_QUESTIONS> questions_{};  // a ring, oldest at first_
  size_t first_ = 0;
  size_t count_ = 0;
  bool wanted_ = false;
  bool any_answer_ = false;
  unsigned int answered_ = 0;  // the sequence of the newest question answered
  QPoint pointer_;
  Clock::time_point pointer_asked_at_;
  std::bitset<256> refused_;
};

// Whether sequence number `a` was sent before `b`, across the wrap of the
// 32-bit numbers the protocol's replies carry.
inline bool sent_before(unsigned int a, unsigned int b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace orv
