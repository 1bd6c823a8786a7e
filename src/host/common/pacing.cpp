#include "src/host/common/pacing.h"

#include <chrono>
#include <cmath>

namespace emag::host {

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

int64_t MonotonicNowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace emag::host
