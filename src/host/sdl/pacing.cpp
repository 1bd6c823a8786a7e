#include "src/host/sdl/pacing.h"

namespace emag::host::sdl {

void PresentClock::Presented(int64_t now_us) {
  const auto now = static_cast<double>(now_us);
  if (vsync_) {
    next_us_ = now + refresh_period_us_ - frame_period_us_;
  } else if (!started_ || next_us_ + refresh_period_us_ <= now) {
    // The first present, or one after a pause of more than a refresh: the ticks start here.
    next_us_ = now + refresh_period_us_;
  } else {
    next_us_ += refresh_period_us_;
  }
  started_ = true;
}

}  // namespace emag::host::sdl
