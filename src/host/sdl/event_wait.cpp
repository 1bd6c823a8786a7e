#include "src/host/sdl/event_wait.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>) && __has_include(<poll.h>)
#define EMAG_X11_EVENT_WAIT 1
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <ctime>
#endif

namespace emag::host::sdl {

#ifdef EMAG_X11_EVENT_WAIT

// The parts of Xlib the wait uses, taken at run time from the library SDL already loaded, so
// that the window host needs no X library of its own.
struct EventWait::Xlib {
  void* library = nullptr;
  Display* display = nullptr;
  int socket = -1;
  int (*events_queued)(Display*, int) = nullptr;
  int (*flush)(Display*) = nullptr;

  ~Xlib() {
    if (library) dlclose(library);
  }
};

EventWait::EventWait(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  auto x = std::make_unique<Xlib>();
  x->library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (x->library == nullptr) return;
  using ConnectionNumberFn = int (*)(Display*);
  const auto connection_number =
      reinterpret_cast<ConnectionNumberFn>(dlsym(x->library, "XConnectionNumber"));
  x->events_queued = reinterpret_cast<int (*)(Display*, int)>(dlsym(x->library, "XEventsQueued"));
  x->flush = reinterpret_cast<int (*)(Display*)>(dlsym(x->library, "XFlush"));
  if (!connection_number || !x->events_queued || !x->flush) return;
  x->display = info.info.x11.display;
  x->socket = connection_number(x->display);
  if (x->socket < 0) return;
  x_ = std::move(x);
}

EventWait::~EventWait() = default;

bool EventWait::ShouldRead(int64_t now_us) const {
  // Events Xlib took in while waiting for a reply (a picture sent, a title set) are no longer on
  // the socket; events SDL made itself are in its own queue.
  return readable_ || x_->events_queued(x_->display, QueuedAlready) > 0 ||
         SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
         now_us - last_read_us_ >= kReadIntervalUs;
}

void EventWait::Read(int64_t now_us) {
  readable_ = false;
  last_read_us_ = now_us;
}

void EventWait::Sleep(int64_t timeout_us) {
  // What the window asked of the server is sent before sleeping on its answer.
  x_->flush(x_->display);
  pollfd socket{x_->socket, POLLIN, 0};
  const timespec timeout{static_cast<time_t>(timeout_us / 1'000'000),
                         static_cast<long>(timeout_us % 1'000'000 * 1000)};
  const int result = ppoll(&socket, 1, &timeout, nullptr);
  // A signal, or a socket in trouble, is left to SDL's reading and the caller's checks.
  readable_ = result != 0 && !(result < 0 && errno == EINTR);
}

#else

// Without X the window waits with SDL (direct() is false), and none of this is called.
struct EventWait::Xlib {};

EventWait::EventWait(SDL_Window*) {}
EventWait::~EventWait() = default;

bool EventWait::ShouldRead(int64_t) const {
  return true;
}

void EventWait::Read(int64_t) {}

void EventWait::Sleep(int64_t) {}

#endif

}  // namespace emag::host::sdl
