#pragma once
// A pointer source that asks the window system where the pointer is only when
// it may have moved, for window systems where asking costs a round trip and
// motion can be reported as it happens.
//
// At rest it listens for motion reports. The first report stops the listening
// (one is enough until the next question; a program that samples no more, as
// while switched off, is then woken no more), and the next sample asks. While
// the pointer moves it asks at every sample without listening, so a device
// that reports a thousand times a second does not wake the program a thousand
// times. The first sample that finds the pointer where it was starts listening
// again and asks once more, which catches a move made before the window system
// took the request to report. Moves that are never reported (warps) are caught
// by asking anyway at every WARP_CHECK_SAMPLES-th sample.

#include <QPoint>

#include "overlay/pointer_source.h"

class MotionGatedPointer : public PointerSource {
 public:
  // Every other sample: an unreported move is still seen at most one sample
  // late, as a reported one is, at half the questions of asking every time.
  static constexpr int WARP_CHECK_SAMPLES = 2;

  QPoint pos() override;
  QPoint sample() override;

  // The window system reported motion.
  void motion_seen();

 protected:
  // Asks once and starts listening; for the subclass's constructor, once it can
  // answer ask() and listen().
  void start();
  // One question to the window system: where the pointer is now.
  virtual QPoint ask() = 0;
  // Starts or stops the window system's motion reports; `on` takes effect
  // before any later ask().
  virtual void listen(bool on) = 0;

 private:
  void set_listening(bool on);

  QPoint last_;
  bool listening_ = false;
  bool ask_next_ = false;  // listening again: the next sample asks once more
  int quiet_samples_ = 0;
};
