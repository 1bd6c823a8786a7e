#include "src/host/sdl/pacing.h"

#include "src/pc/timing.h"

namespace emag::host::sdl {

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
