#pragma once
// The presses on the program's XWayland layers handed, by the project's shell
// extension (gnome_extension.h), to whatever lies beneath them, where the
// layer's X input shape cannot be relied on: under GNOME Shell's mutter, which
// sets an XWayland window's input region back to the whole window at each
// commit of new pixels and, once it has picked the layer, keeps picking it
// while the pointer moves within it. The extension makes the layers' actors
// unreactive; the cores take their presses through windows of their own above
// the layer (core_input_x11.h).
//
// Until the shell has the extension loaded, nothing is passed and the layer's
// input shape serves as well as it can (window_shape_x11.cpp). The extension
// is told again each time it is loaded, and forgets this copy of the program
// when it leaves the bus.

#include <cstdint>
#include <memory>

namespace orv {

class GnomePressPass {
 public:
  // The program's one, made on first use and kept while someone holds it;
  // nullptr off a GNOME session.
  static std::shared_ptr<GnomePressPass> shared();

  virtual ~GnomePressPass() = default;

  // Whether the presses on X window `window` go beneath it (`through`) or to
  // it, as the ON/OFF popup's grab needs while it is open. The extension is
  // told only of changes.
  virtual void pass(uint32_t window, bool through) = 0;
  // `window` is gone: its id may name another window later.
  virtual void drop(uint32_t window) = 0;
};

}  // namespace orv
