// Smooth scrolling and the split screen: the display start at any scan line and pixel column
// of video memory, and a split line below which the display shows video memory from offset 0.
//
// Both operations talk to the VGA registers directly and pace themselves on the vertical
// retrace. A VGA takes the start address at the start of the retrace and the preset row scan
// and pel panning by its end, so SetViewOrigin writes the start address in the display period
// and the other two at the start of the following retrace: all three then show in the same frame.
#pragma once

#include <cstdint>

#include "src/pc/platform.h"

namespace emag::vga {

// What SetViewOrigin writes for a position.
struct ViewOriginRegisters {
  uint16_t start_address = 0;   // in character cells
  uint8_t preset_row_scan = 0;  // the scan line within the first row
  uint8_t pel_panning = 0;      // the attribute controller's pixel shift code
};

// The register values for origin (x, y) in video mode `video_mode`, with `vga_active` (bit 0 of
// 0040:0089) choosing 9-dot cells in the text modes and `char_height` the scan lines per row.
ViewOriginRegisters ComputeViewOrigin(uint8_t video_mode, bool vga_active, uint8_t char_height,
                                      uint16_t bytes_per_row, uint16_t x, uint16_t y);

class ScrollModule {
 public:
  // The module's start-up: the row length that the origin arithmetic uses.
  explicit ScrollModule(pc::Platform& platform) : platform_(platform) {}
  virtual ~ScrollModule() = default;
  ScrollModule(const ScrollModule&) = delete;
  ScrollModule& operator=(const ScrollModule&) = delete;

  // Makes the display begin at pixel column x and scan line y of video memory and returns at
  // the beginning of a vertical retrace, after the last register write. Callers keep the row and
  // column quotients below 256. Every call spans at least one frame.
  virtual void SetViewOrigin(uint16_t x, uint16_t y);
  // The scan line (0 to 1023) after which the display restarts at video memory offset 0.
  virtual void SetSplitLine(uint16_t line);

  // The length of one text row in video memory; nothing changes it after start-up.
  uint16_t BytesPerRow = 160;

 private:
  pc::Platform& platform_;
};

}  // namespace emag::vga
