#pragma once
// Windows only: the way back while the companion is switched off.
//
// A translucent top-level window on Windows is a layered window, and a layered
// window takes the pointer exactly on its pixels whose alpha is not 0; that is
// what lets every click beside the companion reach the windows beneath. While
// switched off nothing is drawn, so with nothing more no right press would ever
// reach the program again and the ON/OFF popup could not be opened to switch it
// back on. (On X11 the window's input region keeps the companion's last shape.)
//
// Note: the least that keeps the popup reachable is to leave the place where the
// companion was last drawn covered with a colour of alpha 1: invisible (1/255),
// yet hit-testable. Switching back on repaints that place, which clears it.

class QRegion;
class QWidget;

// Fills `area` of `window` (logical coordinates) with the invisible, hit-testable
// colour. Called from the window's paint handler while switched off.
void fill_off_hit_area(QWidget& window, const QRegion& area);
