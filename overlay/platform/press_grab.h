#pragma once
// The grab a window system holds on the window a button was pressed on, for as
// long as the button stays down.
//
// Note: on X11 a press on a core starts the server's implicit grab for the
// core's input window. A popup opened while the button is still down takes
// the pointer with a grab of its own, which the server ends with the implicit
// one when the button is let go: the popup then no longer sees the presses
// outside it, and stays open however often the user clicks beside it. Ending
// the implicit grab first leaves the popup's grab as the only one.

namespace orv {

// Ends the grab of a press still held on one of the program's windows, if
// any; nothing where the window system keeps no such grab.
void end_press_grab();

}  // namespace orv
