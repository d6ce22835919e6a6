#pragma once
// What the program is: its version, what its colours mean, its keys, where it
// keeps its files, its licence and the notices of what it is built from. An
// ordinary window the user asked for from the tray's menu, so it takes the
// focus as any would (the companion never does). Deleted when closed; closing
// it never ends the program.

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace orv {

class AboutWindow : public QWidget {
  Q_OBJECT

 public:
  AboutWindow();

  // The window's text, in the program's language: rich text with the licence
  // and the notices as they are in their files.
  static QString html();

  QTextBrowser* text;
};

}  // namespace orv
