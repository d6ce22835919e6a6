// Two ways to put a gliding orb on a composited desktop, for comparing what
// they cost the compositing manager (bench/overlay_cpu.sh --window-kinds):
//
//   window_kind_probe desktop   a desktop-sized translucent window, as the
//                               companion has, repainting only the orb's box
//                               where it was and where it is each frame
//   window_kind_probe small     a small translucent window around the orb that
//                               moves with it and is repainted whole each frame
//
// Both draw the same orb on the same path (a circle of radius 300 around the
// screen's centre, about 4.5 px a frame, as fast as a patrol's long legs).

#include <QApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstring>

namespace {

constexpr int BOX = 120;  // the orb's glow and ring, with room

QPointF orb_at(double step, const QRect& screen) {
  const double a = step * 4.5 / 300;
  return QPointF(screen.center().x() + 300 * std::cos(a), screen.center().y() + 300 * std::sin(a));
}

void draw_orb(QPainter& p, QPointF c) {
  p.setRenderHint(QPainter::Antialiasing, true);
  QRadialGradient glow(c, 32);
  glow.setColorAt(0, QColor(56, 189, 248, 90));
  glow.setColorAt(1, Qt::transparent);
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(c, 32.0, 32.0);
  p.setPen(QPen(QColor(56, 189, 248, 240), 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, 12.0, 12.0);
}

class Probe : public QWidget {
 public:
  explicit Probe(bool small)
      : small_(small), screen_(QGuiApplication::primaryScreen()->geometry()) {
    // Left alone by the window manager, as the companion's windows are.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                   Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setGeometry(small_ ? box_at(orb_at(0, screen_)) : screen_);
    auto* frame = new QTimer(this);
    connect(frame, &QTimer::timeout, this, [this] {
      const QRect before = box_at(orb_at(step_, screen_));
      ++step_;
      const QRect now = box_at(orb_at(step_, screen_));
      if (small_) {
        move(now.topLeft());
        update();
      } else {
        update(QRegion(before) | now);
      }
    });
    frame->start(16);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    draw_orb(p, orb_at(step_, screen_) - geometry().topLeft());
  }

 private:
  static QRect box_at(QPointF c) {
    return QRect(static_cast<int>(c.x()) - BOX / 2, static_cast<int>(c.y()) - BOX / 2, BOX, BOX);
  }

  bool small_;
  QRect screen_;
  double step_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool small = argc > 1 && std::strcmp(argv[1], "small") == 0;
  Probe probe(small);
  probe.show();
  return app.exec();
}
