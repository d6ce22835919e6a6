#pragma once

class QWidget;

namespace orv {

// Windows only: closing the ON/OFF popup on a press outside it.
//
// Qt closes a popup window when a press lands outside it, but on Windows it
// sees only the presses on the program's own windows: a popup opened from the
// tray icon stays open when the user then clicks the taskbar, the desktop or
// another application's window. Taking the foreground, whose loss would close
// it, is no way out: the program never takes the focus.
//
// Note: a low-level mouse hook sees every press on the desktop while the popup
// is open; one outside the popup closes it and still goes where it was aimed.
// Polling the buttons' state would miss a click shorter than the poll.

// Watches for as long as `popup` lives; at most one popup is watched at a time.
void close_on_press_outside(QWidget& popup);

}  // namespace orv
