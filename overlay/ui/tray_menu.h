#pragma once
// The tray icon's menu: the switch, the patrol, the findings of this run, the
// data folder, About, and the way out where Esc cannot be heard. Qt shows it
// on a right click on Windows and in an X11 tray, and hands it to a
// StatusNotifier host, which shows it itself. Each entry's text says what a
// click on it does now, kept in step with the watcher.

#include <QMenu>
#include <QPointer>
#include <functional>

namespace orv {

class AboutWindow;
class FindingsWindow;
class Watcher;

class TrayMenu : public QMenu {
  Q_OBJECT

 public:
  // `quit` ends the program; the event loop's own quit unless a test hands one.
  explicit TrayMenu(Watcher& watcher, std::function<void()> quit = {});

  QAction* switch_action;
  QAction* patrol_action;
  QAction* findings_action;
  QAction* folder_action;
  QAction* about_action;
  QAction* quit_action;

  // The windows the menu opened, while they are open: one of each at a time.
  QPointer<FindingsWindow> findings_window;
  QPointer<AboutWindow> about_window;

  // The entries' texts and whether they can be used, from the watcher's fields.
  void refresh();

 private:
  void _open_findings();
  void _open_about();

  Watcher& watcher_;
  std::function<void()> quit_;
};

}  // namespace orv
