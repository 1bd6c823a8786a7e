// Whether a window manager looks after the window. SDL's full screen is a request to the window
// manager; on an X display without one (a bare Xvfb, a kiosk) nothing answers it, while SDL
// takes the window to be as big as the screen, so the picture would be laid out for a size the
// window does not have. The window host then makes the window cover the screen itself.
#pragma once

#include <SDL.h>

namespace emag::host::sdl {

// false only for an X11 window whose screen has no window manager (no
// _NET_SUPPORTING_WM_CHECK on the root window).
bool HasWindowManager(SDL_Window* window);

}  // namespace emag::host::sdl
