#include "src/pc/text_walk.h"

#include <cstring>

namespace emag::pc {

namespace {

constexpr uint8_t kHorizontalDisplayEnd = 0x01;  // CR01: columns - 1
constexpr uint8_t kEightDotCells = 0x01;         // SR01 bit 0
constexpr uint8_t kPanLowerPartNot = 0x20;       // AR10 bit 5: the split's lower part stays put

}  // namespace

int PanShift(uint8_t code, bool nine_dot) {
  if (!nine_dot) return code & 7;
  return code < 8 ? code + 1 : 0;
}

TextGeometry ReadTextGeometry(const VgaAdapter& vga) {
  const auto& crtc = vga.crtc_registers();
  const auto& ar = vga.attribute_registers();
  const VgaLatches& latched = vga.latched();
  TextGeometry geometry;
  geometry.start_address = latched.start_address;
  geometry.preset_row_scan = latched.preset_row_scan & 0x1F;
  geometry.last_scan = crtc[crtc::kMaximumScanLine] & 0x1F;
  geometry.pitch_cells = crtc[crtc::kOffset] * 2u;
  geometry.line_compare = vga.line_compare();
  geometry.columns = crtc[kHorizontalDisplayEnd] + 1;
  geometry.nine_dot = !(vga.sequencer(1) & kEightDotCells);
  geometry.upper_pan_shift = PanShift(latched.pel_panning, geometry.nine_dot);
  geometry.lower_pan_shift =
      (ar[attr::kModeControl] & kPanLowerPartNot) ? 0 : geometry.upper_pan_shift;
  return geometry;
}

TextLine DisplayedLine(const VgaAdapter& vga, int y) {
  TextWalk walk(ReadTextGeometry(vga));
  while (walk.y() < y) walk.Step();
  return walk.line();
}

void CopyCells(const std::array<uint8_t, kTextWindowBytes>& text, uint32_t address, int count,
               uint8_t* out) {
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
