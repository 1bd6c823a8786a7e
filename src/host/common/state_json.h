// The state dump: the machine's display and keyboard state as one JSON object.
//
// Keys (they may be added to, never renamed): frame, line, now_dots, video_mode,
// start_address, preset_row_scan, pel_panning, line_compare (the registers as last written),
// latched {the same four, as the frame on the display was drawn}, crtc (25 registers),
// attribute (21 registers), cursor {column, row, start, end, visible, shape, address},
// blink_enabled, screen_enabled, graphics_mode, mode_control, dac (256 [r, g, b], 6-bit),
// key_buffer (the waiting words), break_flag (the BIOS byte 0040:0071), program_ended, exit_code
// (null until the program ends).
#pragma once

#include <string>

#include "src/pc/machine.h"

namespace emag::host {

std::string StateJson(pc::Machine& machine);

}  // namespace emag::host
