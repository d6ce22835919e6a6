#include "overlay/motion_gated_pointer.h"

void MotionGatedPointer::start() {
  pos();
  set_listening(true);
}

void MotionGatedPointer::motion_seen() {
  if (listening_) set_listening(false);
}

QPoint MotionGatedPointer::pos() {
  quiet_samples_ = 0;
  last_ = ask();
  return last_;
}

QPoint MotionGatedPointer::sample() {
  if (listening_ && !ask_next_ && ++quiet_samples_ < WARP_CHECK_SAMPLES) return last_;
  ask_next_ = false;
  const QPoint before = last_;
  const bool still = pos() == before;
  if (listening_ && !still) {
    set_listening(false);
  } else if (!listening_ && still) {
    set_listening(true);
    ask_next_ = true;
  }
  return last_;
}

void MotionGatedPointer::set_listening(bool on) {
  listening_ = on;
  listen(on);
}
