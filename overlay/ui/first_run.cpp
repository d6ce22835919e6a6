#include "overlay/ui/first_run.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "overlay/ui/watcher.h"

namespace orv {

namespace {

void say_note(Watcher& watcher, const QString& html, int tries) {
  watcher.say(html);
  if (watcher.say_text == html || tries <= 1) return;
  QTimer::singleShot(static_cast<int>(Watcher::TALK_MIN_GAP_MS), &watcher,
                     [&watcher, html, tries] { say_note(watcher, html, tries - 1); });
}

}  // namespace

FirstRunNote first_run_note(bool tray) {
  const QString what = QCoreApplication::translate(
      "orv::FirstRun",
      "The orb follows your pointer and watches this machine's internet connections.");
  const QString how =
      tray ? QCoreApplication::translate("orv::FirstRun",
                                         "Right-click it, or click this icon, to switch it off; "
                                         "Esc or Quit in this icon's menu ends it.")
           : QCoreApplication::translate("orv::FirstRun",
                                         "Right-click it to switch it off; Esc ends it.");
  return {QCoreApplication::translate("orv::FirstRun", "ORVALUNE WATCHER is running"),
          what + '\n' + how};
}

void tell_first_run(Watcher& watcher, QSystemTrayIcon* tray, int delay_ms) {
  QPointer<QSystemTrayIcon> icon(tray);
  QTimer::singleShot(delay_ms, &watcher, [&watcher, icon, tray] {
    const FirstRunNote note = first_run_note(tray != nullptr);
    if (tray) {
      // Note: no icon of its own. Qt hands a StatusNotifier host the
      // message's icon to show in the tray's place while the message is up,
      // so the orb would be a stock icon, or frozen, meanwhile.
      if (icon)
        icon->showMessage(note.title, note.body, QSystemTrayIcon::NoIcon, FIRST_RUN_NOTE_SHOW_MS);
      return;
    }
    // A bubble taken by chatter a moment before is waited out, a few times.
    say_note(watcher,
             "<b>" + note.title.toHtmlEscaped() + "</b><br>" +
                 note.body.toHtmlEscaped().replace('\n', QStringLiteral("<br>")),
             5);
  });
}

}  // namespace orv
