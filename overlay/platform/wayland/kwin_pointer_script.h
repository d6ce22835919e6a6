#pragma once
// The KWin script that tells one running copy of the program where the
// pointer is: KWin tells no Wayland client, but its scripts read
// `workspace.cursorPos` and may call any object on the session bus.

#include <QString>

namespace orv {

// Where the script's calls go: `Moved(x, y)` in KWin's logical coordinates
// (integers, or reals on a KWin whose cursorPos is a QPointF).
inline constexpr char KWIN_POINTER_PATH[] = "/org/orvalune/Watcher/Pointer";
inline constexpr char KWIN_POINTER_INTERFACE[] = "org.orvalune.Watcher.Pointer";

// If no answer comes to a call for this long (the copy is gone, or hangs),
// the next move is sent without waiting for it. The program answers sooner
// whatever it does (see KWIN_POINTER_ANSWER_BY_MS).
inline constexpr int KWIN_POINTER_ANSWER_LOST_MS = 250;
// The program answers each call at its next pointer sample, or after this
// long where no sample comes (the companion switched off samples nothing).
inline constexpr int KWIN_POINTER_ANSWER_BY_MS = 100;

// The script's text, calling `service` (the copy's unique bus name).
QString kwin_pointer_script(const QString& service);

}  // namespace orv
