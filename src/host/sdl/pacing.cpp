#include "src/host/sdl/pacing.h"

#include <cmath>

#include "src/pc/timing.h"

namespace emag::host::sdl {

int64_t FramePacer::Deadline(uint64_t frame, int64_t now_us) {
  const auto due = [&] {
    const double frames = static_cast<double>(frame - origin_frame_);
    return origin_us_ + static_cast<int64_t>(std::llround(frames * period_us_));
  };
  if (!started_ || frame < origin_frame_ ||
      static_cast<double>(now_us - due()) > max_catch_up_frames_ * period_us_) {
    started_ = true;
    origin_frame_ = frame;
    origin_us_ = now_us;
  }
  return due();
}

bool ShouldPresent(int64_t now_us, int64_t last_present_us, double refresh_period_us,
                   double frame_period_us) {
  return static_cast<double>(last_present_us) + refresh_period_us <=
         static_cast<double>(now_us) + frame_period_us;
}

namespace {
constexpr uint64_t kTypematicDelayDots = pc::MicrosecondsToDots(500'000);
// 10.9 characters a second, the keyboard's rate after reset.
constexpr uint64_t kTypematicPeriodDots = pc::MicrosecondsToDots(91'743);
}  // namespace

void Typematic::Press(uint16_t word, uint64_t now_dots) {
  held_ = true;
  word_ = word;
  next_dots_ = now_dots + kTypematicDelayDots;
}

int Typematic::Due(uint64_t now_dots) {
  int count = 0;
  while (held_ && next_dots_ <= now_dots) {
    ++count;
    next_dots_ += kTypematicPeriodDots;
  }
  return count;
}

}  // namespace emag::host::sdl
