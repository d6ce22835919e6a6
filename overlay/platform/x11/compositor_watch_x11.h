#pragma once
// The blend watch on X11: whether a compositing manager blends the program's
// screen, and when one comes or goes (a client takes or drops the
// _NET_WM_CM_S<screen> selection). Qt tracks that selection through XFixes and
// reads its change events itself; the callback comes on a later turn of the
// event loop, once Qt has taken the change in, so that `blends()` then reads
// the new state. It costs no round trip.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <functional>

#include "overlay/platform/overlay_window.h"

namespace orv {

class CompositorWatch final : public QObject, public QAbstractNativeEventFilter, public BlendWatch {
 public:
  // `changed`: called once per change, never from inside Qt's reading of the
  // event. Where the server lacks XFixes it is never called.
  explicit CompositorWatch(std::function<void()> changed);
  ~CompositorWatch() override;

  // Whether a compositing manager blends the screen now, as Qt has last read
  // it (where the server lacks XFixes, Qt asks the server on every call).
  bool blends() const override;

  bool nativeEventFilter(const QByteArray& type, void* message, long*) override;

 private:
  const std::function<void()> changed_;
  const uint8_t xfixes_event_;
  bool running_;
};

}  // namespace orv
