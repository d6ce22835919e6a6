#include "overlay/ui/tray_menu.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "core/data_dir.h"
#include "core/event_log.h"
#include "overlay/ui/about_window.h"
#include "overlay/ui/findings_window.h"
#include "overlay/ui/watcher.h"

namespace orv {

namespace {

// Opens the window in `slot`, making it first where none is open, and brings
// it to the front: a second click on the entry finds the one already open.
template <typename Window, typename Make>
void show_one(QPointer<Window>& slot, Make make) {
  if (!slot) slot = make();
  slot->show();
  slot->raise();
  slot->activateWindow();
}

}  // namespace

TrayMenu::TrayMenu(Watcher& watcher, std::function<void()> quit)
    : QMenu(nullptr), watcher_(watcher), quit_(std::move(quit)) {
  if (!quit_) quit_ = [] { QCoreApplication::quit(); };
  switch_action = addAction(QString());
  patrol_action = addAction(QString());
  addSeparator();
  findings_action = addAction(tr("Recent findings..."));
  folder_action = addAction(tr("Open data folder"));
  about_action = addAction(tr("About"));
  addSeparator();
  quit_action = addAction(tr("Quit"));

  connect(switch_action, &QAction::triggered, this, [this] { watcher_.flip_switch(); });
  connect(patrol_action, &QAction::triggered, this, [this] { watcher_.toggle_patrol(); });
  connect(findings_action, &QAction::triggered, this, &TrayMenu::_open_findings);
  connect(folder_action, &QAction::triggered, this, [] {
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir(QString::fromStdString(DATA_DIR)).absolutePath()));
  });
  connect(about_action, &QAction::triggered, this, &TrayMenu::_open_about);
  connect(quit_action, &QAction::triggered, this, [this] {
    try {
      orv::log("EXIT from tray menu");
    } catch (...) {
      // Leaving must not depend on the log.
    }
    quit_();
  });

  for (auto changed : {&Watcher::look_changed, &Watcher::patrol_changed, &Watcher::finding_added})
    connect(&watcher_, changed, this, &TrayMenu::refresh);
  refresh();
}

void TrayMenu::refresh() {
  switch_action->setText(watcher_.visible_on ? tr("Switch off") : tr("Switch on"));
  patrol_action->setText(watcher_.patrol_forced ? tr("Patrol off") : tr("Patrol on"));
  // Switched off, the patrol does nothing (nothing moves), so it cannot be chosen.
  patrol_action->setEnabled(watcher_.visible_on);
  findings_action->setEnabled(!watcher_.recent.empty());
}

void TrayMenu::_open_findings() {
  show_one(findings_window, [this] { return new FindingsWindow(watcher_); });
}

void TrayMenu::_open_about() {
  show_one(about_window, [] { return new AboutWindow(); });
}

}  // namespace orv
