#include "src/host/sdl/pacing.h"

namespace emag::host::sdl {

bool ShouldPresent(int64_t now_us, int64_t last_present_us, double refresh_period_us,
                   double frame_period_us) {
  return static_cast<double>(last_present_us) + refresh_period_us <=
         static_cast<double>(now_us) + frame_period_us;
}

}  // namespace emag::host::sdl
