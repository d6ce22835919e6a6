#pragma once
// The companion as a native client of a Wayland compositor that offers
// wlr-layer-shell (KWin, sway and the other wlroots compositors): each screen's
// layer a layer surface on the overlay layer, above every window and taking
// no keyboard, its presses (on the orbs' cores only) taken by a popup of it
// (layer_input_popup.h). An X window through XWayland cannot be that there:
// those compositors give an XWayland window every press on it, whatever its X
// input shape. Every other window of the program stays
// an ordinary one (an xdg toplevel, or a popup of its own layer surface).

class QScreen;
class QWidget;

namespace orv {

// Called before the application is made: in a Wayland session whose
// compositor offers layer-shell, unless the user chose a Qt platform, the
// program runs on Qt's wayland platform with the shell integration that makes
// the layer surfaces. Returns whether it does.
bool choose_layer_shell();

// Whether the program runs as a layer-shell client (choose_layer_shell chose it
// and Qt's wayland platform runs).
bool on_layer_shell();

// Makes `window` a layer surface covering `screen`, the companion's layer
// there. Nothing where the program is no layer-shell client. Call before the
// window is first shown.
void make_layer_surface(QWidget& window, QScreen* screen);

// make_popup_surface (popup_surface.h) is here too: the popup a layer
// surface above the layers, at its place, taking no keyboard either.

}  // namespace orv
