#pragma once
// None of the program's windows keeps the activation: the keyboard focus is the
// user's window's. When the active window goes, the system activates another:
// Windows passes over windows that are WS_EX_NOACTIVATE (the cores), which the
// layer cannot be (overlay_window_windows.cpp), and Wine passes over none,
// taking the first visible window from the top, where the program's are.
// (Seen under Wine 8: once an installer's window closed, the layer was the
// foreground window, with the keyboard focus, until another window came.) A
// window of the program so activated hands the activation on, a moment later,
// to the window the system would have chosen without the program's: the
// top-most window beneath it, of another program, that can take it, or none.

#include <windows.h>

namespace orv {

// For a window procedure of the program's own: posts the hand-on when `msg`
// activates `hwnd`, and returns true for the posted hand-on, done then, which
// the procedure answers with 0.
bool hand_on_activation(HWND hwnd, UINT msg, WPARAM wp);

// Makes Qt's window `hwnd` hand on every activation it is given, through an
// event filter of the application's (a Qt window's procedure is Qt's).
void refuse_activation(HWND hwnd);

}  // namespace orv
