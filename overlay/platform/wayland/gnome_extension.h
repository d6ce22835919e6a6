#pragma once
// The project's GNOME Shell extension (packaging/linux/gnome-shell/), which
// tells the program where the pointer is and hands it Ctrl+Alt+P: a GNOME
// session gives neither to a Wayland client, nor to XWayland's while the
// pointer or the keyboard is over a native window.
//
// The extension owns SERVICE on the session bus while the shell has it loaded.
// Each copy of the program asks for what it wants (Follow, GrabPatrolKey) and
// is sent the signals alone; the extension forgets a copy when it leaves the
// bus, so a crash leaves nothing grabbed.

#include <QDBusMessage>
#include <QStringList>

namespace orv {

constexpr char GNOME_EXTENSION_SERVICE[] = "org.orvalune.Watcher.Shell";
constexpr char GNOME_EXTENSION_PATH[] = "/org/orvalune/Watcher/Shell";
constexpr char GNOME_EXTENSION_INTERFACE[] = "org.orvalune.Watcher.Shell";

// A call of the extension's method `name`, to send on the session bus.
QDBusMessage gnome_extension_call(const char* name);

// Its uuids: one form for GNOME 45 and later (a module), one for 43 and 44 (a
// script). The shell loads the one its version takes and leaves the other.
QStringList gnome_extension_uuids();

// Whether the desktop is GNOME (XDG_CURRENT_DESKTOP lists it, as in "GNOME"
// or "ubuntu:GNOME"), whose compositor is mutter.
bool gnome_desktop();

// Whether the session is GNOME's with a session bus to reach the shell on.
bool gnome_session();

// Whether one of the forms is installed where the shell looks for extensions
// (the user's data folder, then the system's).
bool gnome_extension_installed();

}  // namespace orv
