#pragma once
// The tiny ON/OFF popup: one button showing the watcher's on/off state. A click
// flips it, says so through `toggled`, and closes the popup; a click outside
// closes it with nothing toggled. It deletes itself when it closes.

#include <QWidget>

class QPushButton;

namespace orv {

class OnOffPopup : public QWidget {
  Q_OBJECT

 public:
  explicit OnOffPopup(bool is_on);

  bool is_on;
  QPushButton* btn;

 signals:
  void toggled(bool state);

 private:
  void _toggle();
};

}  // namespace orv
