// Everything the scan-out of one frame depends on, kept so that the host can tell whether a
// frame would look like the one already on screen without drawing it.
#pragma once

#include <array>
#include <cstdint>

#include "src/pc/machine.h"

namespace emag::host {

struct ScreenState {
  std::array<uint8_t, pc::kTextWindowBytes> text{};
  std::array<uint8_t, pc::crtc::kCount> crtc{};
  std::array<uint8_t, pc::attr::kCount> attribute{};
  std::array<pc::DacEntry, 256> dac{};
  std::array<uint8_t, 256 * 32> font{};
  uint16_t start_address = 0;
  uint8_t preset_row_scan = 0;
  uint8_t pel_panning = 0;
  uint8_t mode_control = 0;
  bool screen_enabled = false;
  bool graphics_mode = false;
  // The blink phases count only while something blinks: a blinking attribute is possible, or
  // the cursor is shown.
  uint8_t char_blink_phase = 0;
  uint8_t cursor_blink_phase = 0;

  bool operator==(const ScreenState& other) const;
};

// Takes the state into `out` (kept between frames, so nothing is allocated).
void CaptureScreen(const pc::Machine& machine, uint64_t frame_counter, ScreenState& out);

}  // namespace emag::host
