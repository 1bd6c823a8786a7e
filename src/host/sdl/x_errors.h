// X11 errors that the window host does not die of.
#pragma once

namespace emag::host::sdl {

// Where the display is an X server: installs an error handler that passes over a BadWindow on
// SendEvent and leaves every other error to Xlib's own handler (a message and exit status 1).
// SDL wakes its event wait by sending an event to its window over a second connection; when
// the window is destroyed before the server takes that event, the error comes back as SDL
// closes that connection, and would end a run that had finished well with status 1. To be
// called before SDL_Init, which keeps the handler it finds and puts it back when it quits.
void PassOverLostWakeups();

}  // namespace emag::host::sdl
