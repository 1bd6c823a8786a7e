// The pacing decisions of the window host, as pure functions of the clocks. The frame pacer
// itself is the one every real-time host shares (src/host/common/pacing.h).
#pragma once

#include <cstdint>

#include "src/host/common/pacing.h"

namespace emag::host::sdl {

using host::FramePacer;

// Whether to present a frame that differs from the one on screen, at a frame boundary. A
// present with vsync waits for the display's next refresh, about one refresh period after the
// last present; it is made only when that wait ends before the next emulated frame is due, so
// the display never paces the machine (70 Hz frames on a 60 Hz display). A frame held back goes
// out at the next boundary, the newest by then: each refresh shows the newest frame finished
// before it, and a frame that two boundaries in one refresh make stale is never drawn.
bool ShouldPresent(int64_t now_us, int64_t last_present_us, double refresh_period_us,
                   double frame_period_us);

// The BIOS's typematic: a held key repeats after 500 ms, 10.9 times a second, counted on the
// emulated clock (in dots), so that a held Down scrolls at the same pace in every run.
class Typematic {
 public:
  void Press(uint16_t word, uint64_t now_dots);
  void Release() { held_ = false; }
  bool held() const { return held_; }
  uint16_t word() const { return word_; }
  // The number of repeats that fall due by `now_dots` and have not been counted yet.
  int Due(uint64_t now_dots);

 private:
  bool held_ = false;
  uint16_t word_ = 0;
  uint64_t next_dots_ = 0;
};

}  // namespace emag::host::sdl
