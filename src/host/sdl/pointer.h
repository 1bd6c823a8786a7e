// The window's pointer: the mouse, and touch, which SDL hands over as the mouse too. A press of
// the left button is a click (pointer_keys.h says what it stands for), unless it lands on an
// open article: then moving it drags the article, whose speed follows the drag's, measured on
// the events' own clock. Letting go ends the drag and leaves the article moving at the speed of
// the drag's last stretch, at rest when the pointer was still.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "src/driver/shown.h"
#include "src/host/common/pointer_keys.h"

namespace emag::host::sdl {

class PointerInput {
 public:
  // The keys (USB HID usages) each event stands for. `shown` is what the program shows (null:
  // nothing yet); `cell` the text cell under the pointer (none: off the picture); `scan_line`
  // its height on the 400 scan lines of the picture; `time_ms` the event's time stamp.
  std::vector<uint16_t> Press(const driver::Shown* shown, std::optional<TextCell> cell,
                              double scan_line, uint32_t time_ms);
  std::vector<uint16_t> Move(const driver::Shown* shown, double scan_line, uint32_t time_ms);
  std::vector<uint16_t> Release(const driver::Shown* shown, uint32_t time_ms);

  bool dragging() const { return dragging_; }

 private:
  // Keys to bring the article to `speed`, counted from the speed the drag asked last.
  std::vector<uint16_t> SpeedTo(const driver::Shown* shown, int speed);

  bool dragging_ = false;
  int velocity_ = 0;        // what the article has once the keys sent have gone in
  double anchor_line_ = 0;  // where the stretch being measured began
  uint32_t anchor_ms_ = 0;
  uint32_t last_move_ms_ = 0;
};

}  // namespace emag::host::sdl
