#include "src/host/sdl/x_errors.h"

#if defined(__unix__) && !defined(__APPLE__) && !defined(__EMSCRIPTEN__) && \
    __has_include(<X11/Xlib.h>) && __has_include(<X11/Xproto.h>)
#define EMAG_X11_ERRORS 1
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cstdlib>
#endif

namespace emag::host::sdl {

#ifdef EMAG_X11_ERRORS
namespace {

using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
using XSetErrorHandlerFn = XErrorHandlerFn (*)(XErrorHandlerFn);

XErrorHandlerFn g_xlib_handler = nullptr;

extern "C" int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return g_xlib_handler ? g_xlib_handler(display, error) : 0;
}

}  // namespace

void PassOverLostWakeups() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return;
  // The library SDL talks to the X server with, taken at run time so that a window host
  // without X (Wayland only, another system) needs no X library. The handle is kept: the
  // handler must stay where Xlib can call it.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (xlib == nullptr) return;
  auto set_handler = reinterpret_cast<XSetErrorHandlerFn>(dlsym(xlib, "XSetErrorHandler"));
  if (set_handler == nullptr) return;
  XErrorHandlerFn previous = set_handler(OnXError);
  if (previous != OnXError) g_xlib_handler = previous;
}

#else

void PassOverLostWakeups() {}

#endif

}  // namespace emag::host::sdl
