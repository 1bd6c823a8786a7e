// Sleeping until the window's next event or a deadline, at as little cost as the display allows.
//
// SDL's own wait reads the display connection four or five times on each call (on X, some twenty
// reads of the socket that find nothing), which at 70 waits a second is most of what a window at
// rest costs. On X the wait here sleeps on the connection's socket itself, to the microsecond,
// and says when SDL must read: something came in on the socket, Xlib or SDL already holds
// events, or SDL has not read for a while (it does some deferred work of its own, such as
// focus changes, when it reads). Elsewhere (Wayland, another system) direct() is false and the
// window waits with SDL.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace emag::host::sdl {

class EventWait {
 public:
  // How long SDL may go unread while nothing comes in.
  static constexpr int64_t kReadIntervalUs = 100'000;

  explicit EventWait(SDL_Window* window);
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // Whether the wait sleeps on the display's connection; false: use SDL's wait.
  bool direct() const { return x_ != nullptr; }
  // The three below only where direct().
  // Whether SDL's events are to be read now (SDL_PollEvent until it finds none, then Read()).
  bool ShouldRead(int64_t now_us) const;
  // SDL's events were read at now_us.
  void Read(int64_t now_us);
  // Sleeps for at most timeout_us, less if an event may have come (the socket became readable)
  // or a signal arrived.
  void Sleep(int64_t timeout_us);

 private:
  struct Xlib;
  std::unique_ptr<Xlib> x_;
  bool readable_ = true;
  int64_t last_read_us_ = 0;
};

}  // namespace emag::host::sdl
