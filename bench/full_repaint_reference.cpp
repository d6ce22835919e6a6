// The yardstick for the overlay's CPU cost: a desktop-sized translucent window
// like the companion's that paints the same two orbs but repaints the whole
// window every 16 ms, as a frame loop without partial updates does. It draws on
// its own, independent of the program, so the yardstick stays put when the
// program changes. bench/overlay_cpu.sh runs it beside the real program.

#include <QApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cmath>

namespace {

class FullRepaintWindow : public QWidget {
 public:
  FullRepaintWindow() {
    setGeometry(QGuiApplication::primaryScreen()->virtualGeometry());
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    auto* frame = new QTimer(this);
    connect(frame, &QTimer::timeout, this, [this] {
      phase_ += 0.12;
      update();  // the whole window, every frame
    });
    frame->start(16);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double radius = 12 + std::sin(phase_) * 1.6;
    // The orbs wander on a circle around the window's centre.
    const QPointF c(width() / 2.0 + 300 * std::cos(phase_ / 20),
                    height() / 2.0 + 200 * std::sin(phase_ / 20));
    orb(p, c, radius);
    orb(p, c + QPointF(7, -7), radius);
  }

 private:
  static void orb(QPainter& p, QPointF c, double radius) {
    const double g = 32 + (radius - 12) * 6.0;
    QRadialGradient gradient(c, std::max(10.0, g));
    gradient.setColorAt(0, QColor(56, 189, 248, 90));
    gradient.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(c, g, g);
    p.setPen(QPen(QColor(56, 189, 248, 240), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 250));
    p.drawEllipse(c, 3.0, 3.0);
  }

  double phase_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QApplication app(argc, argv);
  FullRepaintWindow w;
  w.show();
  return app.exec();
}
