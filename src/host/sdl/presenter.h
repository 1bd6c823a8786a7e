// How the window's frames reach the screen: through one of SDL's renderers, or, where the CPU
// draws anyway, straight into the window's own surface.
//
// SDL lets a window have a renderer or a surface of its own, never both, so the way is chosen
// once, when the window has just been opened.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "src/host/common/frame_changes.h"
#include "src/host/sdl/window_host.h"
#include "src/pc/machine.h"

namespace emag::host::sdl {

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Draws the lines `changed` of frame `frame_counter` of `machine` (black without a machine)
  // where the window's size puts them, and presents what they reach; the other lines are
  // taken to be those of the frame last shown. A presenter that has lost the last frame draws
  // every line.
  virtual void Show(const pc::Machine* machine, uint64_t frame_counter, const LineSet& changed) = 0;
  // Every line.
  void ShowAll(const pc::Machine* machine, uint64_t frame_counter) {
    Show(machine, frame_counter, LineSet().set());
  }
  // Presents the last frame again, fitted to the window's size now. false: the picture is
  // lost and must be shown anew.
  virtual bool Repaint() = 0;
  // The renderer lost its textures (a GPU reset); the next Show draws everything anew.
  virtual void Lost() {}
  // The size of what it draws into, in drawable pixels (more than the window's units on a HiDPI
  // screen).
  virtual WindowSize DrawableSize() const = 0;
  // A present waits for the display's refresh.
  virtual bool vsync() const { return false; }
};

// The way of presenting that the window's environment calls for (see renderer_choice.h), or
// null, with SDL_GetError() saying why, when the window cannot be drawn in.
std::unique_ptr<Presenter> CreatePresenter(SDL_Window* window, Aspect aspect, Scale scale);

// Through `renderer`, which the presenter then owns; null (the renderer destroyed) when its
// texture cannot be made.
std::unique_ptr<Presenter> CreateRendererPresenter(SDL_Renderer* renderer, Aspect aspect,
                                                   Scale scale);
// Into the window's surface; null when the window has none.
std::unique_ptr<Presenter> CreateSurfacePresenter(SDL_Window* window, Aspect aspect, Scale scale);

}  // namespace emag::host::sdl
