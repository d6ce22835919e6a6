// The user's window on a Wayland compositor: a plain Qt window that is a
// native Wayland client (run with QT_QPA_PLATFORM=wayland), as most of a
// Wayland user's windows are. It fills the output it opens on, so that its
// own coordinates are the output's, and says on standard output, a line
// each, flushed at once, what it gets:
//
//   ready W H                 shown, W x H logical pixels
//   press X Y BUTTON          a button pressed at X, Y (BUTTON: 1 left, 2 middle, 3 right)
//   release X Y BUTTON
//   key NAME                  a key pressed while it has the keyboard (Qt's key name)
//   focus in | focus out      the keyboard focus came or went
//   enter X Y | leave         the pointer came over it or left it
//
// Usage: orv-native-window [TITLE]

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>

namespace {

int button_number(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
  }
}

void say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

class NativeWindow : public QWidget {
 protected:
  void resizeEvent(QResizeEvent*) override {
    say(QStringLiteral("ready %1 %2").arg(width()).arg(height()));
  }
  void mousePressEvent(QMouseEvent* e) override { button("press", e); }
  void mouseReleaseEvent(QMouseEvent* e) override { button("release", e); }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->isAutoRepeat()) return;
    QString name = QKeySequence(e->key()).toString();
    if (name.isEmpty()) name = QString::number(e->key(), 16);
    say(QStringLiteral("key ") + name);
  }
  void focusInEvent(QFocusEvent*) override { say(QStringLiteral("focus in")); }
  void focusOutEvent(QFocusEvent*) override { say(QStringLiteral("focus out")); }
  void enterEvent(QEvent* e) override {
    const QPoint p = static_cast<QEnterEvent*>(e)->pos();
    say(QStringLiteral("enter %1 %2").arg(p.x()).arg(p.y()));
  }
  void leaveEvent(QEvent*) override { say(QStringLiteral("leave")); }

 private:
  void button(const char* what, QMouseEvent* e) {
    say(QStringLiteral("%1 %2 %3 %4")
            .arg(QLatin1String(what))
            .arg(e->pos().x())
            .arg(e->pos().y())
            .arg(button_number(e->button())));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  NativeWindow w;
  w.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("orv-native"));
  w.setFocusPolicy(Qt::StrongFocus);
  w.setMouseTracking(false);
  QPalette pal = w.palette();
  pal.setColor(QPalette::Window, Qt::white);
  w.setPalette(pal);
  w.setAutoFillBackground(true);
  w.showFullScreen();
  return app.exec();
}
