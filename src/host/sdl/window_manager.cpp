#include "src/host/sdl/window_manager.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>)
#define EMAG_X11_WINDOW_MANAGER 1
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#endif

namespace emag::host::sdl {

bool HasWindowManager(SDL_Window* window) {
#ifdef EMAG_X11_WINDOW_MANAGER
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // The library SDL talks to the X server with, taken at run time as the error handler takes
  // it (x_errors.cpp), so that the window host needs no X library of its own.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (xlib == nullptr) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  const auto intern_atom = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  const auto get_property = reinterpret_cast<GetProperty>(dlsym(xlib, "XGetWindowProperty"));
  const auto x_free = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
  bool found = true;
  if (intern_atom && get_property && x_free) {
    Display* display = info.info.x11.display;
    // A window manager that follows the desktop conventions names its window here.
    const Atom check = intern_atom(display, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    found = check != None &&
            get_property(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &left, &data) == Success &&
            type == XA_WINDOW && count == 1;
    if (data) x_free(data);
  }
  dlclose(xlib);
  return found;
#else
  (void)window;
  return true;
#endif
}

}  // namespace emag::host::sdl
