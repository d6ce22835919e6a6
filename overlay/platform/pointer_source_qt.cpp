#include <QCursor>

#include "overlay/platform/pointer_source.h"

namespace orv {

namespace {

class QtPointer final : public PointerSource {
 public:
  QPoint pos() override { return QCursor::pos(); }
  QPoint sample() override { return QCursor::pos(); }
};

}  // namespace

std::unique_ptr<PointerSource> make_qt_pointer_source() { return std::make_unique<QtPointer>(); }

#ifdef _WIN32
// Windows: Qt reads the pointer with GetCursorPos, a call without a round trip.
std::unique_ptr<PointerSource> make_pointer_source() { return make_qt_pointer_source(); }
#endif

}  // namespace orv
