#include "src/host/sdl/pointer.h"

#include "src/pc/timing.h"

namespace emag::host::sdl {
namespace {

// A drag's speed is measured over stretches of at least this long, so that the few pixels of
// one event do not make a speed of their own.
constexpr uint32_t kStretchMs = 30;
// A pointer still for this long before it is let go has stopped the article.
constexpr uint32_t kStillMs = 80;

}  // namespace

std::vector<uint16_t> PointerInput::Press(const driver::Shown* shown, std::optional<TextCell> cell,
                                          double scan_line, uint32_t time_ms) {
  dragging_ = false;
  if (shown == nullptr || !cell) return {};
  if (StartsDrag(*shown, *cell)) {
    dragging_ = true;
    velocity_ = shown->velocity;
    anchor_line_ = scan_line;
    anchor_ms_ = last_move_ms_ = time_ms;
    return {};
  }
  return ClickKeys(*shown, *cell);
}

std::vector<uint16_t> PointerInput::Move(const driver::Shown* shown, double scan_line,
                                         uint32_t time_ms) {
  if (!dragging_) return {};
  last_move_ms_ = time_ms;
  const uint32_t elapsed_ms = time_ms - anchor_ms_;
  if (elapsed_ms < kStretchMs) return {};
  const double frames = elapsed_ms * pc::kFramesPerSecond / 1000.0;
  // Up the screen is towards the article's end.
  const int speed = DragSpeed((anchor_line_ - scan_line) / frames);
  anchor_line_ = scan_line;
  anchor_ms_ = time_ms;
  return SpeedTo(shown, speed);
}

std::vector<uint16_t> PointerInput::Release(const driver::Shown* shown, uint32_t time_ms) {
  if (!dragging_) return {};
  dragging_ = false;
  if (time_ms - last_move_ms_ >= kStillMs) return SpeedTo(shown, 0);
  return {};
}

std::vector<uint16_t> PointerInput::SpeedTo(const driver::Shown* shown, int speed) {
  if (shown == nullptr) return {};
  driver::Shown counted = *shown;
  counted.velocity = velocity_;
  std::vector<uint16_t> keys = DragKeys(counted, speed);
  if (!keys.empty()) velocity_ = speed;
  return keys;
}

}  // namespace emag::host::sdl
