#include "overlay/platform/window_shape.h"

namespace orv {

namespace {

class NoWindowShape final : public WindowShape {
 public:
  void follow(const DrawnBounds&, bool, bool) override {}
};

}  // namespace

std::unique_ptr<WindowShape> make_no_window_shape() { return std::make_unique<NoWindowShape>(); }

}  // namespace orv
