#pragma once
// The presses on the orbs' cores, taken by one small top-level window per core
// that lies right beneath the layer, cut to the core's disc and moved with the
// orb. The layer itself is transparent to input (a layered window would take
// every pixel it paints with alpha above zero: the glow's faint edge, the
// bubble), so the system hit-tests through it, and only where a core lies does
// it find a window of the program.
//
// A core window is layered at alpha 1 of 255: invisible, yet hit-tested (alpha
// 0 would pass the press on). It never becomes the active window, so a press on
// it leaves the keyboard focus with the user's window.

#include <QPoint>
#include <QRect>
#include <QVector>
#include <vector>

#include <windows.h>

class QWidget;

namespace orv {

class CoreInputWindows {
 public:
  // `layer`: the window the cores are drawn on; presses are handed to it as Qt
  // mouse events, so the application's event filters see them as before.
  explicit CoreInputWindows(QWidget& layer);
  ~CoreInputWindows();
  CoreInputWindows(const CoreInputWindows&) = delete;
  CoreInputWindows& operator=(const CoreInputWindows&) = delete;

  // The cores' pixels, as rows of one pixel's height per orb (each_core_rows),
  // in the layer's device pixels, with the layer's device top-left on the
  // desktop. A window given no rows takes no press. Called on every frame: a
  // window is shaped again only when its core's shape changed and moved only
  // when its box did, and neither allocates otherwise.
  void place(const QVector<QRect> (&cores)[2], QPoint origin);

 private:
  struct Core {
    HWND hwnd = nullptr;
    QRect box{0, 0, 1, 1};     // on the desktop, device pixels
    std::vector<QRect> shape;  // its window region's rows, in its own pixels; none: takes nothing
    bool shown = false;
  };
  void place_one(Core& core, const QVector<QRect>& rows, QPoint origin);
  void forward(HWND hwnd, UINT msg, LPARAM lp);
  static LRESULT CALLBACK on_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  QWidget& layer_;
  QPoint origin_;  // the layer's device top-left, as last placed
  Core cores_[2];
};

}  // namespace orv
