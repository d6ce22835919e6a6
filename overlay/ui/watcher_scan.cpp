#include <QDateTime>

#include "core/clock.h"
#include "core/event_log.h"
#include "overlay/ui/watcher.h"
#include "watch/scan.h"

namespace orv {

void Watcher::scan() {
  if (!lister || !visible_on) return;
  const std::optional<orv::Finding> worst = orv::scan_connections(*lister, brain, owners);
  if (worst) {
    const bool alert = worst->verdict == orv::Verdict::alert;
    _hold_state(alert ? GuardState::alert : GuardState::warn,
                alert ? STATE_HOLD_ALERT_SEC : STATE_HOLD_WARN_SEC);
    say(QString::fromUtf8(alert ? "<b>경보</b> " : "<b>주의</b> ") +
        QString::fromStdString(worst->text) +
        "<br><span style='opacity:.9'>IP: " + QString::fromStdString(worst->address) + "</span>");
    orv::log(worst->text + " ip=" + worst->address);
    recent.add({QDateTime::currentDateTime(), alert, QString::fromStdString(worst->address),
                worst->port, QString::fromStdString(worst->owner)});
    emit finding_added();
  } else if (state != GuardState::guard && orv::wall_seconds() > state_until) {
    _set_state(GuardState::guard);
  }
}

void Watcher::_hold_state(GuardState st, double hold_sec) {
  _set_state(st);
  state_until = orv::wall_seconds() + hold_sec;
}

void Watcher::_set_state(GuardState st) {
  const GuardState was = state;
  state = coerce_state(st);
  if (state != was) emit look_changed();
}

}  // namespace orv
