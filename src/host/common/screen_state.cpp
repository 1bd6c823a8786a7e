/*
 * Copies into one struct the machine state that decides how a frame looks, and compares two such
 * copies. CaptureScreen fills every field, so an old copy can be reused as the target.
 */
#include "src/host/common/screen_state.h"

#include <cstring>

#include "src/pc/scanout.h"

namespace emag::host {

bool ScreenState::operator==(const ScreenState& other) const {
  const auto same_dac = [&] {
    for (size_t i = 0; i < dac.size(); ++i) {
      if (dac[i].red != other.dac[i].red || dac[i].green != other.dac[i].green ||
          dac[i].blue != other.dac[i].blue) {
        return false;
      }
    }
    return true;
  };
  // The single values are compared first and the font and text last, so most kinds of difference
  // end the comparison before the big arrays are read.
  return start_address == other.start_address && preset_row_scan == other.preset_row_scan &&
         pel_panning == other.pel_panning && mode_control == other.mode_control &&
         screen_enabled == other.screen_enabled && graphics_mode == other.graphics_mode &&
         char_blink_phase == other.char_blink_phase &&
         cursor_blink_phase == other.cursor_blink_phase && crtc == other.crtc &&
         attribute == other.attribute && same_dac() && font == other.font && text == other.text;
}

void CaptureScreen(const pc::Machine& machine, uint64_t frame_counter, ScreenState& out) {
  const pc::VgaAdapter& vga = machine.vga();
  out.text = machine.memory().text();
  out.crtc = vga.crtc_registers();
  out.attribute = vga.attribute_registers();
  out.dac = vga.dac();
  out.font = vga.font();
  out.start_address = vga.latched().start_address;
  out.preset_row_scan = vga.latched().preset_row_scan;
  out.pel_panning = vga.latched().pel_panning;
  out.mode_control = vga.mode_control();
  out.screen_enabled = vga.screen_enabled();
  out.graphics_mode = vga.graphics_mode();

  const uint8_t cursor_start = out.crtc[pc::crtc::kCursorStart];
  const uint8_t cursor_end = out.crtc[pc::crtc::kCursorEnd];
  // Bit 5 of the start register hides the cursor, and so does an end row above the start row:
  // start 13, end 14 shows it, start 14, end 13 does not.
  const bool cursor_shown =
      (cursor_start & 0x20) == 0 && (cursor_end & 0x1F) >= (cursor_start & 0x1F);
  // The phase flips every half period: were the period 32, frames 0 to 15 would give 0 and 16 to
  // 31 would give 1. Without blinking it stays 0, so the counter alone makes no difference.
  out.char_blink_phase =
      vga.blink_enabled()
          ? static_cast<uint8_t>(frame_counter / (pc::kCharBlinkPeriodFrames / 2) & 1)
          : 0;
  out.cursor_blink_phase =
      cursor_shown ? static_cast<uint8_t>(frame_counter / (pc::kCursorBlinkPeriodFrames / 2) & 1)
                   : 0;
}

}  // namespace emag::host
