#pragma once
// The shell integration of the program on Qt's wayland platform, a Qt plugin
// built into the program. Qt 5 gives every window of a program one shell
// integration, and layer-shell-qt's (5.27) makes each window it serves a
// layer surface: so this one hands the windows marked as layers, and their
// popups, to layer-shell-qt, and every other one (About, Recent findings, the
// first-run note, menus) to Qt's xdg-shell, where they are ordinary windows.

class QWindow;

namespace orv {

// The name QT_WAYLAND_SHELL_INTEGRATION gives it.
constexpr const char LAYER_SHELL_INTEGRATION[] = "orvalune-layer";

// Marks `window` for a layer surface (before its surface is made).
void mark_layer_window(QWindow& window);

}  // namespace orv
