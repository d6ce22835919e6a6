#include "overlay/platform/desktop_notice.h"

namespace orv {

DesktopNotice& DesktopNotice::get() {
  static DesktopNotice notice;
  return notice;
}

void DesktopNotice::set(const QString& text) {
  if (text == text_) return;
  text_ = text;
  emit changed();
}

}  // namespace orv
