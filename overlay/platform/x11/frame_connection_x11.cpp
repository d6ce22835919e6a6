// Note: Qt's headers (and ours, which use Qt's) come before Xlib's, whose
// macros (None, Bool, KeyPress) break them.
// clang-format off
#include <QAbstractEventDispatcher>
#include <QX11Info>
#include <algorithm>
#include <cstdlib>
#include "overlay/platform/x11/frame_connection_x11.h"
#include <X11/Xlib.h>
#include <xcb/xcbext.h>  // xcb_poll_for_reply

namespace orv {

// clang-format on

namespace {

std::weak_ptr<FrameConnection>& instance() {
  static std::weak_ptr<FrameConnection> kept;
  return kept;
}

}  // namespace

std::shared_ptr<FrameConnection> FrameConnection::shared() {
  if (std::shared_ptr<FrameConnection> c = instance().lock()) return c;
  if (!QX11Info::isPlatformX11() || !QX11Info::display()) return nullptr;
  int screen = 0;
  xcb_connection_t* conn = xcb_connect(DisplayString(QX11Info::display()), &screen);
  if (!xcb_connection_has_error(conn)) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem) {
      auto c = std::make_shared<FrameConnection>(conn, it.data->root);
      instance() = c;
      return c;
    }
  }
  xcb_disconnect(conn);
  return nullptr;
}

xcb_connection_t* FrameConnection::of_pixels(xcb_window_t win) {
  const std::shared_ptr<FrameConnection> c = instance().lock();
  if (c && std::find(c->carried_.begin(), c->carried_.end(), win) != c->carried_.end())
    return c->get();
  return QX11Info::connection();
}

FrameConnection::FrameConnection(xcb_connection_t* conn, xcb_window_t root)
    : conn_(conn), root_(root) {
  // What a turn of the event loop queued and sent not itself (a shape with no
  // frame after it, a sample's question) leaves before the program sleeps.
  if (auto* d = QAbstractEventDispatcher::instance())
    before_sleep_ =
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [this] { send(); });
}

FrameConnection::~FrameConnection() {
  QObject::disconnect(before_sleep_);
  xcb_disconnect(conn_);
}

void FrameConnection::carry(xcb_window_t win) { carried_.push_back(win); }

void FrameConnection::drop(xcb_window_t win) {
  carried_.erase(std::remove(carried_.begin(), carried_.end(), win), carried_.end());
}

void FrameConnection::send() {
  if (wanted_) ask();
  xcb_flush(conn_);
}

void FrameConnection::ask() {
  wanted_ = false;
  if (count_ == MAX_QUESTIONS) {
    // A server this far behind: the newer questions prove as much.
    xcb_discard_reply(conn_, questions_[first_].sequence);
    first_ = (first_ + 1) % MAX_QUESTIONS;
    --count_;
  }
  questions_[(first_ + count_) % MAX_QUESTIONS] = {xcb_query_pointer(conn_, root_).sequence,
                                                   Clock::now()};
  ++count_;
}

void FrameConnection::take_answers() {
  while (count_ > 0) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Reads what the socket holds, if the answer is not queued yet; no poll.
    if (!xcb_poll_for_reply(conn_, questions_[first_].sequence, &reply, &error)) break;
    answered(static_cast<xcb_query_pointer_reply_t*>(reply), error);
  }
  take_errors();
}

void FrameConnection::wait_answers() {
  while (count_ > 0) {
    xcb_generic_error_t* error = nullptr;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(conn_, {questions_[first_].sequence}, &error);
    answered(reply, error);
  }
  take_errors();
}

void FrameConnection::ask_now() {
  ask();
  xcb_flush(conn_);
  wait_answers();
}

FrameConnection::Clock::time_point FrameConnection::newest_asked_at() const {
  return questions_[(first_ + count_ + MAX_QUESTIONS - 1) % MAX_QUESTIONS].asked_at;
}

void FrameConnection::answered(xcb_query_pointer_reply_t* reply, xcb_generic_error_t* error) {
  const Question q = questions_[first_];
  first_ = (first_ + 1) % MAX_QUESTIONS;
  --count_;
  // Only a broken connection gives neither: then nothing is known handled.
  if (reply || error) {
    answered_ = q.sequence;
    any_answer_ = true;
  }
  if (reply) {
    pointer_ = QPoint(reply->root_x, reply->root_y);
    pointer_asked_at_ = q.asked_at;
  }
  free(reply);
  free(error);
}

void FrameConnection::take_errors() {
  // The connection asks for no events: what is queued is the errors of
  // requests that expect no reply. xcb keeps them until they are taken.
  while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(conn_)) {
    if (ev->response_type == 0)
      refused_[reinterpret_cast<xcb_generic_error_t*>(ev)->major_code] = true;
    free(ev);
  }
}

bool FrameConnection::handled(unsigned int sequence) const {
  return any_answer_ && !sent_before(answered_, sequence);
}

}  // namespace orv
