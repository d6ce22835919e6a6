#pragma once
// What the desktop keeps the companion from doing for now (on GNOME, following
// the pointer until the shell has loaded the project's extension): said once in
// the log by whoever finds it, and kept in the tray's tooltip for as long as it
// holds, the program having no window of its own to say it in.

#include <QObject>
#include <QString>

namespace orv {

class DesktopNotice : public QObject {
  Q_OBJECT

 public:
  // The program's one notice.
  static DesktopNotice& get();

  const QString& text() const { return text_; }
  // Empty: nothing to say any more.
  void set(const QString& text);

 signals:
  void changed();

 private:
  QString text_;
};

}  // namespace orv
