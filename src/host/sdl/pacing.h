// The pacing decisions of the window host, as pure functions of the clocks. The frame pacer
// and the typematic are the ones every real-time host shares (src/host/common/pacing.h).
#pragma once

#include <cstdint>

#include "src/host/common/pacing.h"

namespace emag::host::sdl {

using host::FramePacer;
using host::Typematic;

// Whether to present a frame that differs from the one on screen, at a frame boundary. A
// present with vsync waits for the display's next refresh, about one refresh period after the
// last present; it is made only when that wait ends before the next emulated frame is due, so
// the display never paces the machine (70 Hz frames on a 60 Hz display). A frame held back goes
// out at the next boundary, the newest by then: each refresh shows the newest frame finished
// before it, and a frame that two boundaries in one refresh make stale is never drawn.
bool ShouldPresent(int64_t now_us, int64_t last_present_us, double refresh_period_us,
                   double frame_period_us);

}  // namespace emag::host::sdl
