#pragma once
// What takes the presses on a layer surface (layer_shell.h): a popup of it,
// an xdg_popup without a grab, covering the surface, transparent, its input
// region the layer's (layer_window_shape.h), while the layer surface itself
// takes none. Its pointer events reach the layer's window as if they had
// been the layer's own.
//
// Why: KWin (5.27) activates whatever window of the normal kind is pressed,
// and a layer surface is of that kind unless its scope names another; it
// gives the surface the keyboard although the surface asked for none, and
// the user's window sees a focus-out. A popup is never given the keyboard on
// a press, and, being the layer's, it stays above what the layer is above.
// The kinds of layer surface KWin spares (a dock, a splash) lie below an
// active full-screen window. Other compositors give a layer surface that asks
// for no keyboard none on a press: there the layer takes its presses itself.

#include <functional>
#include <memory>

class QWindow;
struct wl_surface;

namespace orv {

class LayerInputPopup {
 public:
  virtual ~LayerInputPopup() = default;

  // The surface whose input region is the layer's: the popup once the
  // compositor has shown it over the layer surface there is now, at its
  // size; nullptr until then, where the compositor lacks what it needs, and
  // where the layer surface takes its presses itself.
  virtual wl_surface* surface() = 0;
};

// For the layer surface of `layer`; `shown` is called when a popup has come
// to take the presses (its input region is then empty).
std::unique_ptr<LayerInputPopup> make_layer_input_popup(QWindow& layer,
                                                        std::function<void()> shown);

}  // namespace orv
