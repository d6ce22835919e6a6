#pragma once
// Where the window system is told what the ON/OFF popup is before it shows:
// on a Wayland compositor whose layers are layer surfaces, a surface above
// them at the popup's place (layer_shell.h). Nothing elsewhere, where Qt's
// popup window is that already.

class QWidget;

namespace orv {

// Call with the popup placed, before it shows.
void make_popup_surface(QWidget& popup);

}  // namespace orv
