#pragma once
// A session manager, systemd or `kill` ends the program with SIGTERM (a
// terminal with SIGINT or SIGHUP). Left to their default, these end it on the
// spot, and what it set up in the desktop outlives it: sway keeps its binding
// of Ctrl+Alt+P (the chord then does nothing in any program), KWin its script
// and the shortcut's component, until the program's next start clears them.
// Here the first of them ends the event loop instead, so the program leaves as
// by its menu's Quit, letting go of all that; a second one ends it at once.
// Called once, after the application object is made.

namespace orv {

void quit_on_terminate();

}  // namespace orv
