/*
 * Turns the adapter's registers into the geometry of a text walk and answers for single display
 * lines by stepping that walk down from the top of the frame. The cells of a line are then copied
 * out from the address where the walk stopped.
 */
#include "src/pc/text_walk.h"

#include <cstring>

namespace emag::pc {

int PanShift(uint8_t code, bool nine_dot) {
  if (!nine_dot) return code & 7;
  return code < 8 ? code + 1 : 0;
}

// Start address, preset row scan and pel panning come from the latches; the other values are the
// registers as they stand at the call.
TextGeometry ReadTextGeometry(const VgaAdapter& vga) {
  const auto& crtc = vga.crtc_registers();
  const auto& ar = vga.attribute_registers();
  const VgaLatches& latched = vga.latched();
  TextGeometry geometry;
  geometry.start_address = latched.start_address;
  geometry.preset_row_scan = latched.preset_row_scan & crtc::preset_row_scan::kRowScanMask;
  geometry.last_scan = crtc[crtc::kMaximumScanLine] & crtc::maximum_scan_line::kMask;
  geometry.pitch_cells = crtc[crtc::kOffset] * 2u;
  geometry.line_compare = vga.line_compare();
  geometry.columns = crtc[crtc::kHorizontalDisplayEnd] + 1;
  geometry.nine_dot = !(vga.sequencer(seq::kClockingMode) & seq::clocking_mode::kEightDotCells);
  geometry.upper_pan_shift = PanShift(latched.pel_panning, geometry.nine_dot);
  geometry.lower_pan_shift = (ar[attr::kModeControl] & attr::mode_control::kPelPanningCompatibility)
                                 ? 0
                                 : geometry.upper_pan_shift;
  return geometry;
}

TextLine DisplayedLine(const VgaAdapter& vga, int y) {
  // Each line's counters follow from the line before, so reaching line y takes y steps.
  TextWalk walk(ReadTextGeometry(vga));
  while (walk.y() < y) walk.Step();
  return walk.line();
}

void CopyCells(const std::array<uint8_t, kTextWindowBytes>& text, uint32_t address, int count,
               uint8_t* out) {
  // Cell 16380 with a count of 80 makes two copies: 4 cells from byte 32760, then 76 from byte 0.
  ForEachCellRun(address, count, [&](size_t offset, int first, int n) {
    std::memcpy(out + 2 * first, text.data() + offset, 2 * static_cast<size_t>(n));
  });
}

TextRow DisplayedRow(const VgaAdapter& vga, const std::array<uint8_t, kTextWindowBytes>& text,
                     int y) {
  TextRow row;
  row.line = DisplayedLine(vga, y);
  CopyCells(text, row.line.address, kTextColumns, row.cells.data());
  return row;
}

}  // namespace emag::pc
