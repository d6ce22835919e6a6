#pragma once
// The findings of this run, newest first: when, WARN or ALERT, the address and
// port, and the program holding the connection (a column shown once any
// finding names one). Kept up to date while open. An ordinary window the user
// asked for from the tray's menu; deleted when closed, never ending the program.

#include <QWidget>

class QTreeWidget;

namespace orv {

class Watcher;

class FindingsWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FindingsWindow(Watcher& watcher);

  QTreeWidget* table;

  enum Column { TIME, LEVEL, ADDRESS, PROGRAM };

 private:
  void _fill();

  Watcher& watcher_;
};

}  // namespace orv
