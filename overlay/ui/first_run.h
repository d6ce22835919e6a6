#pragma once
// The first start with a data folder: a companion appearing on its own over
// every window needs to say, once, what it is and how to pause and end it.

#include <QString>

class QSystemTrayIcon;

namespace orv {

class Watcher;

// Shown a moment after the greeting has had its time, so neither replaces the other.
constexpr int FIRST_RUN_NOTE_DELAY_MS = 3400;
// How long a tray's message stays up: two lines take longer to read than a bubble.
constexpr int FIRST_RUN_NOTE_SHOW_MS = 15000;

struct FirstRunNote {
  QString title;
  QString body;  // two lines, '\n' between them
};

// The note in the program's language, pointing at the tray where there is one.
FirstRunNote first_run_note(bool tray);

// Says the note through the tray's message where there is a tray (`tray` not
// nullptr), else in a bubble (the watcher's `say`, tried again while chatter
// holds the bubble), `delay_ms` from now.
void tell_first_run(Watcher& watcher, QSystemTrayIcon* tray,
                    int delay_ms = FIRST_RUN_NOTE_DELAY_MS);

}  // namespace orv
