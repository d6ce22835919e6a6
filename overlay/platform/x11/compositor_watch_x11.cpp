#include "overlay/platform/x11/compositor_watch_x11.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QX11Info>
#include <cstdlib>
#include <utility>

#include <xcb/xcb.h>

namespace orv {

namespace {

// The first event code of the XFixes extension: its SelectionNotify. 0 when
// the server lacks it.
uint8_t xfixes_first_event(xcb_connection_t* conn) {
  const char name[] = "XFIXES";
  xcb_query_extension_reply_t* reply =
      xcb_query_extension_reply(conn, xcb_query_extension(conn, sizeof name - 1, name), nullptr);
  const uint8_t first = reply && reply->present ? reply->first_event : 0;
  free(reply);
  return first;
}

bool compositing() { return QX11Info::isCompositingManagerRunning(QX11Info::appScreen()); }

}  // namespace

CompositorWatch::CompositorWatch(std::function<void()> changed)
    : changed_(std::move(changed)),
      xfixes_event_(xfixes_first_event(QX11Info::connection())),
      running_(compositing()) {
  QAbstractEventDispatcher::instance()->installNativeEventFilter(this);
}

CompositorWatch::~CompositorWatch() {
  if (auto* d = QAbstractEventDispatcher::instance()) d->removeNativeEventFilter(this);
}

bool CompositorWatch::blends() const { return xfixes_event_ != 0 ? running_ : compositing(); }

bool CompositorWatch::nativeEventFilter(const QByteArray& type, void* message, long*) {
  if (xfixes_event_ == 0 || type != "xcb_generic_event_t") return false;
  const auto* ev = static_cast<const xcb_generic_event_t*>(message);
  // Other selections (the clipboard's) bring the same event: only a change of
  // the compositor's state is reported.
  if ((ev->response_type & 0x7f) == xfixes_event_)
    QMetaObject::invokeMethod(
        this,
        [this] {
          const bool now = compositing();
          if (now == running_) return;
          running_ = now;
          changed_();
        },
        Qt::QueuedConnection);
  return false;
}

}  // namespace orv
