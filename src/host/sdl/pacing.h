// The pacing decisions of the window host, as pure functions of the clocks. The frame pacer
// and the typematic are the ones every real-time host shares (src/host/common/pacing.h).
#pragma once

#include <cstdint>

#include "src/host/common/pacing.h"

namespace emag::host::sdl {

using host::FramePacer;
using host::StillFrames;
using host::Typematic;

// When to present a frame that differs from the one on screen, at a frame boundary, in
// --pace real: the display never paces the machine (70 Hz frames on a 60 Hz display), and each
// refresh shows the newest frame finished before it.
//
//   - Of unknown rate (Xvfb reports none), every changed frame is presented.
//   - With vsync, a present waits for the display's next refresh, about one refresh period
//     after the last present; it is made only when that wait ends before the next emulated
//     frame is due.
//   - Without vsync, the refreshes tick at the display's period from the first present; a
//     changed frame goes out at the first boundary at or after a tick, and at most one a tick,
//     so a 60 Hz display gets six frames of every seven, not all seven.
// A frame held back goes out at the next boundary, the newest by then.
class PresentClock {
 public:
  // refresh_period_us: 0 when the display's rate is not known.
  PresentClock(double refresh_period_us, double frame_period_us, bool vsync)
      : refresh_period_us_(refresh_period_us), frame_period_us_(frame_period_us), vsync_(vsync) {}

  bool Due(int64_t now_us) const {
    return refresh_period_us_ <= 0 || !started_ || static_cast<double>(now_us) >= next_us_;
  }
  // A present was made (returned, with vsync) at `now_us`.
  void Presented(int64_t now_us);

 private:
  double refresh_period_us_;
  double frame_period_us_;
  bool vsync_;
  bool started_ = false;
  double next_us_ = 0;
};

}  // namespace emag::host::sdl
