#pragma once
// The companion: one frameless, always-on-top, translucent window over the whole
// virtual desktop, on which the orb and its speech bubble are painted. Where the
// screens' scale factors differ (or are all one factor other than 1), a window
// over one screen is drawn at one factor only, so then the watcher covers the
// primary screen and paints one more window (a ScreenLayer) over each other
// screen, each at its own factor. Positions are desktop coordinates (see
// DesktopMap): Qt's logical ones on the primary screen, and without gaps
// between screens of different factors. The companion is drawn at the factor
// of the screen its first orb is on, in every window it reaches into.
//
// Everything runs on the GUI thread from the watcher's timers. The state is kept
// in plain public fields so the handlers stay short and tests can set a scene up
// directly. While `visible_on` is false every handler returns at once.

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "overlay/model/desktop_map.h"
#include "overlay/model/drawn_bounds.h"
#include "overlay/model/guard_state.h"
#include "overlay/model/motion.h"
#include "overlay/model/random_source.h"
#include "overlay/model/recent_findings.h"
#include "overlay/platform/pointer_source.h"
#include "watch/connection_lister.h"
#include "watch/connection_owner.h"
#include "watch/pattern_brain.h"

class QPainter;
class QScreen;
class QTimer;

namespace orv {

class BlendWatch;
class BubbleText;
class FramePush;
class KeepOnTop;
class SharedTimer;
class WindowShape;

class Watcher : public QWidget {
  Q_OBJECT

 public:
  // The motion's own constants (FOLLOW_T, CURSOR_OFFSET_X, SPLIT_SPEED,
  // PATROL_IDLE_MS, ...) are in overlay/model/motion.h.
  static constexpr int FPS = 60;
  static constexpr double PULSE_STEP = 0.12;  // radians of the breathing per frame

  static constexpr int64_t TALK_MIN_GAP_MS = 1800;
  static constexpr int64_t BUBBLE_SHOW_MS = 2600;
  static constexpr int BUBBLE_MAX_W = 360;
  static constexpr int GREETING_DELAY_MS = 800;

  static constexpr int64_t PATROL_SAY_GAP_MS = 7000;
  static constexpr double CHATTER_CHANCE = 0.003;
  static constexpr int MOUSE_INTERVAL_MS = 16;

  static constexpr int64_t MENU_GAP_MS = 350;
  static constexpr int CLEAR_AGAIN_MS = 200;  // the popup is gone by then
  static constexpr int SCAN_INTERVAL_MS = 1000;
  // Half a frame: a scan comes on the frame nearest its time rather than
  // waking the program between two frames.
  static constexpr int SCAN_LEEWAY_MS = 8;
  static constexpr double STATE_HOLD_WARN_SEC = 6.0;    // long enough to be seen, short
  static constexpr double STATE_HOLD_ALERT_SEC = 10.0;  // enough to mean "still going on"

  Watcher();
  ~Watcher() override;

  // Frame handler: eases the companion toward its target and breathes.
  void tick();
  void draw_orb(QPainter& p, double x, double y, const QColor& ring, const QColor& glow,
                const QColor& dot, const QColor& pulse) const;
  // The four colours of an orb in the current guard state.
  struct OrbColours {
    QColor ring, glow, dot, pulse;
  };
  OrbColours orb_colours() const;

  // Speech: one bubble slot.
  void say(const QString& html);
  void say_patrol(const QString& html);
  void draw_bubble(QPainter& p, double x, double y) const;
  // The bubble's laid-out text and its rectangle for the first orb at (x, y):
  // what the painter draws and what the drawn bounds hold.
  struct PlacedBubble {
    const BubbleText& text;
    QRectF rect;
  };
  PlacedBubble placed_bubble(double x, double y) const;

  // Motion.
  void read_mouse();
  QPointF choose_target(int64_t t);
  std::vector<QPoint> _patrol_points() const;
  void _reset_to_mouse();
  void toggle_patrol();

  // The on/off popup: at pointer + (8, 8), or, given the rectangle of what
  // was clicked (the tray icon, at an edge of the screen), beside it and
  // wholly on its screen. Returns the popup it opened, or nullptr where none
  // opened (one is open already, or the last opened a moment ago).
  QWidget* show_onoff_menu(const QRect& beside = QRect());
  void apply(bool state);
  // The switch flipped from outside the popup (the tray's menu): refused,
  // returning false, while a popup is open, whose button still shows the state
  // it was opened with; else apply(!visible_on).
  bool flip_switch();

  // The connection watch.
  void scan();
  void _hold_state(GuardState st, double hold_sec);
  void _set_state(GuardState st);

  // Everything the paint handler draws for the current fields, relative to the
  // top-left of `v` (the watcher window's own coordinates while it covers all
  // of `v`) in device-independent pixels of the first orb's screen about the
  // first orb, antialiased edges included; empty while switched off.
  DrawnBounds drawn_bounds() const;
  // The same whether switched on or off: where the cores are while off.
  DrawnBounds placed_bounds() const;

  // The paint handler of every overlay window: the watcher's own and each
  // ScreenLayer's. Draws the companion as seen from `window`.
  void paint_window(QWidget& window, QPaintEvent* e);
  // The companion drawn with `p` through `view` (what view_of gives for the
  // window it lands on) on top of the painter's own transform: what the paint
  // handler and a frame pusher draw. Nothing while switched off.
  void paint_companion(QPainter& p, const QTransform& view) const;
  // Asks every overlay window for a repaint of what was painted last and what
  // is to be painted now: the rest of the desktop-sized windows stays
  // transparent and costs nothing. Also keeps the windows' shapes on the window
  // system in step. Each window calls it again just before it paints.
  void request_repaint();

  // Takes in the screens as they are now, after one came, went or changed its
  // size or scale factor: the desktop map, the windows (one more over a new
  // screen, none over a gone one, each drawn at its screen's factor), the
  // patrol route, and the companion carried onto a screen still there. An
  // open popup closes, as its place was on the screens as they were. Nothing
  // when no screen changed. Called by itself a moment after Qt says so.
  void follow_screens();

  // Desktop coordinates are device-independent pixels (see DesktopMap); times
  // in ms are the wall clock's now_ms, in seconds its wall_seconds.

  // The screens as the motion sees them, their scale factors and gaps; set at
  // start and again whenever a screen comes, goes or changes (follow_screens).
  DesktopMap desk = DesktopMap::of(application_screens());

  // Frame loop and position.
  QRect v;                               // the whole desktop's bounds, desktop coordinates
  int mx = 0;                            // the pointer at its last sample, desktop x
  int my = 0;                            // and y
  double x = 0;                          // the first orb's centre, desktop x
  double y = 0;                          // and y
  double sep = 0.0;                      // px between the two orbs now (0: merged)
  double sep_target = 0.0;               // px the split eases toward
  double phase = 0.0;                    // the breathing's phase, radians
  double radius_base = 12.0;             // px, the orb's radius at rest
  double radius = 12.0;                  // px, the radius this frame, breathing about radius_base
  GuardState state = GuardState::guard;  // what the scans made of the connections
  bool visible_on = true;                // the ON/OFF switch: off, nothing runs or shows
  SharedTimer* timer = nullptr;          // the frame, every 1000 / FPS ms: tick
  SharedTimer* mouse_timer = nullptr;    // the pointer sample, every MOUSE_INTERVAL_MS: read_mouse
  SharedTimer* scan_timer = nullptr;     // the connection scan, every SCAN_INTERVAL_MS: scan

  // Speech: the one bubble slot.
  QString say_text;       // the bubble's rich text (last said; shown until say_until)
  int64_t say_until = 0;  // ms until which the bubble shows
  int64_t last_say = 0;   // ms of the last accepted `say`, for TALK_MIN_GAP_MS

  // Motion: following, split and patrol.
  int64_t last_move = 0;              // ms of the last pointer sample that moved
  int64_t split_until = 0;            // ms until which a fast move holds the orbs apart
  std::vector<QPoint> patrol;         // the patrol route's waypoints, desktop coordinates
  int pi = 0;                         // the patrol leg: from waypoint `pi` to the next
  double pt = 0.0;                    // share of that leg covered, 0 to 1
  bool patrol_forced = false;         // Ctrl+Alt+P: patrol whether the pointer rests or not
  bool pointer_unknown = false;       // the last sample could not tell where the pointer is: patrol
  int64_t last_patrol_say = 0;        // ms of the last patrol line, for PATROL_SAY_GAP_MS
  std::unique_ptr<RandomSource> rng;  // chatter chance and the choice of lines
  std::unique_ptr<PointerSource> pointer = make_pointer_source();  // where the pointer is

  // The ON/OFF popup guard.
  bool _menu_open = false;    // a popup is open: no second one
  int64_t _last_menu_ms = 0;  // ms the last popup opened, for MENU_GAP_MS

  // Connection watch.
  double state_until = 0.0;  // wall seconds until which a warn or alert is held
  orv::PatternBrain brain;   // the pattern store, loaded from AI_DB_PATH when the watcher is made
  // The lister settled at start; nullptr: the watch is off for the run.
  orv::ConnectionLister* lister = orv::connection_lister();
  RecentFindings recent;         // the last findings of the run, newest first
  orv::ConnectionOwners owners;  // names the program behind each finding

 signals:
  // The guard state or the on/off switch changed: what a view of them (the
  // tray icon) shows.
  void look_changed();
  // A scan's finding went into `recent`.
  void finding_added();
  // patrol_forced changed.
  void patrol_changed();

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // One overlay window: the watcher itself or a ScreenLayer.
  struct Surface {
    QWidget* window;
    QPointF offset;   // its top-left less the top-left of `v`, desktop units
    double zoom = 1;  // its logical pixels per desktop unit
    // Made before the shape, which so sees the window system's events first.
    std::unique_ptr<FramePush> push;  // nullptr: Qt repaints the window
    std::unique_ptr<WindowShape> shape;
    // Every pixel that may hold something an earlier paint left, in the
    // window's logical coordinates.
    RepaintBoxes painted;
  };
  // Where what the paint handler draws (relative to the top-left of `v`, in
  // device-independent pixels of the first orb's screen) lands on `s`.
  QTransform view_of(const Surface& s) const;
  // Where the bubble of a first orb at (bx, by) is kept, relative to the top
  // left of `v` as (bx, by) are: the window it is on.
  QRectF bubble_area(double bx, double by) const;
  // Puts surface `i`'s window on the visual that fits whether the window system
  // blends it now, its pusher made again for the new window, which is left
  // hidden until shaped. Returns whether it was remade while shown.
  bool fit_visual(size_t i);
  // Puts every window on the visual that fits, once blending starts or stops.
  void follow_blending();
  // What surface `i`'s pusher draws: the companion as its window sees it at
  // that frame.
  std::function<void(QPainter&)> paint_of(size_t i);
  // Whether one window covers every screen (see the class comment).
  bool one_window() const;
  // The screen layers, their surfaces and the keeper on top for `screens_`
  // (`desk`), the watcher's own window placed already; surfaces_ was empty.
  void add_surfaces();
  // Follows the screens Qt reports from now on: follow_screens soon after a
  // change.
  void watch_screens();
  void watch_screen(QScreen* screen);
  std::vector<QPointer<QScreen>> screens_;  // those of `desk`, in its order
  QTimer* screens_changed_ = nullptr;       // runs from a change to follow_screens
  std::vector<Surface> surfaces_;
  std::unique_ptr<KeepOnTop> on_top_;
  std::unique_ptr<BlendWatch> blending_;
};

}  // namespace orv
