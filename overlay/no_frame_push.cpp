#include "overlay/frame_push.h"

std::unique_ptr<FramePush> make_frame_push(QWidget&, PaintFrame) { return nullptr; }
