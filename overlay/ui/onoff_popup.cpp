#include "overlay/ui/onoff_popup.h"

#include <QPushButton>

#ifdef Q_OS_WIN
#include "overlay/platform/popup_outside_press.h"
#endif

namespace orv {

#ifdef Q_OS_WIN
// Note: a tool window that is never activated rather than a Qt::Popup, because
// Qt brings a popup to the foreground when none of the program's windows is
// active (and none ever is): the user's window would lose the keyboard focus.
// A press outside closes it all the same (close_on_press_outside).
const Qt::WindowFlags POPUP_KIND = Qt::Tool | Qt::WindowDoesNotAcceptFocus;
#else
const Qt::WindowFlags POPUP_KIND = Qt::Popup;
#endif

OnOffPopup::OnOffPopup(bool on) : QWidget(nullptr), is_on(on) {
  setWindowFlags(POPUP_KIND | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_TranslucentBackground, true);
  setAttribute(Qt::WA_DeleteOnClose, true);
  setFixedSize(84, 34);
  btn = new QPushButton(is_on ? "ON" : "OFF", this);
  btn->setGeometry(0, 0, 84, 34);
  btn->setStyleSheet(
      "QPushButton {"
      "background: rgba(20,20,20,230);"
      "color: #FFD700;"
      "font-weight: 800;"
      "border-radius: 7px;"
      "border: 1px solid rgba(255,215,0,90);"
      "}"
      "QPushButton:hover {"
      "background: rgba(60,60,60,235);"
      "}");
  connect(btn, &QPushButton::clicked, this, &OnOffPopup::_toggle);
#ifdef Q_OS_WIN
  close_on_press_outside(*this);
#endif
}

void OnOffPopup::_toggle() {
  is_on = !is_on;
  emit toggled(is_on);
  close();
}

}  // namespace orv
