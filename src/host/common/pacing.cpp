/*
 * Works out when things fall due: frames against the wall clock, key repeats against the emulated
 * one. FramePacer measures from a remembered origin, StillFrames can move a deadline later, and
 * Typematic steps its own due time forward as repeats are counted.
 */
#include "src/host/common/pacing.h"

#include <chrono>
#include <cmath>

#include "src/pc/timing.h"

namespace emag::host {

int64_t FramePacer::Deadline(uint64_t frame, int64_t now_us) {
  const auto due = [&] {
    // The whole distance from the origin is rounded once, so rounding errors do not add up from
    // frame to frame.
    const double frames = static_cast<double>(frame - origin_frame_);
    return origin_us_ + static_cast<int64_t>(std::llround(frames * period_us_));
  };
  // The order of the tests matters: the frame difference is unsigned and would wrap in due() for a
  // frame before the origin.
  if (!started_ || frame < origin_frame_ ||
      static_cast<double>(now_us - due()) > max_catch_up_frames_ * period_us_) {
    started_ = true;
    origin_frame_ = frame;
    origin_us_ = now_us;
  }
  return due();
}

int64_t StillFrames::WakeTime(int64_t deadline_us, int64_t now_us, double period_us) const {
  if (!resting() || deadline_us <= now_us) return deadline_us;
  return deadline_us + std::llround((kFramesPerWake - 1) * period_us);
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

int64_t MonotonicNowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace emag::host
