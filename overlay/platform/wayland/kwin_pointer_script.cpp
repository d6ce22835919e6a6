#include "overlay/platform/wayland/kwin_pointer_script.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace orv {

namespace {

// One call at a time is on its way: while it waits for its answer, moves are
// only noted, and the answer sends the newest position if the pointer moved
// meanwhile. The program answers when it next samples the pointer, so that is
// the pace of the calls however many motion events come (a mouse may report a
// thousand a second), and the last position is always sent. KWin calls back
// only on an answer, never on an error, hence the time after which a call
// counts as lost; then the script asks the bus whether its copy is still
// there, and stops sending once it is not (a copy killed before it could
// unload the script; its next start unloads it).
constexpr char SCRIPT[] = R"js(var target = %1;
var waiting = false;
var sentAt = 0;
var moved = false;
function send() {
    var p = workspace.cursorPos;
    waiting = true;
    moved = false;
    sentAt = Date.now();
    callDBus(target[0], target[1], target[2], "Moved", p.x, p.y, answered);
}
function answered() {
    waiting = false;
    if (moved)
        send();
}
function stopUnlessThere(there) {
    if (!there)
        workspace.cursorPosChanged.disconnect(onMove);
}
function onMove() {
    if (!waiting || Date.now() - sentAt >= %2) {
        if (waiting)
            callDBus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "NameHasOwner", target[0], stopUnlessThere);
        send();
    } else {
        moved = true;
    }
}
workspace.cursorPosChanged.connect(onMove);
send();
)js";

}  // namespace

QString kwin_pointer_script(const QString& service) {
  const QJsonArray target{service, QLatin1String(KWIN_POINTER_PATH),
                          QLatin1String(KWIN_POINTER_INTERFACE)};
  // Both at once: a second arg() would also replace a "%2" inside the first.
  return QString::fromLatin1(SCRIPT).arg(
      QString::fromUtf8(QJsonDocument(target).toJson(QJsonDocument::Compact)),
      QString::number(KWIN_POINTER_ANSWER_LOST_MS));
}

}  // namespace orv
