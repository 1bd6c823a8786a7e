#include "src/host/terminal/picture.h"

#include "src/pc/scanout.h"
#include "src/pc/text_walk.h"

namespace emag::host::terminal {

namespace {

constexpr uint8_t kCursorDisable = 0x20;  // CR0A bit 5
constexpr uint8_t kScreenOff = 0x20;      // SR01 bit 5

void PlaceCursor(const pc::VgaAdapter& vga, Picture& picture) {
  const auto& crtc = vga.crtc_registers();
  const uint8_t start = crtc[pc::crtc::kCursorStart];
  const int first_line = start & 0x1F;
  const int last_line = crtc[pc::crtc::kCursorEnd] & 0x1F;
  if ((start & kCursorDisable) || last_line < first_line) return;
  const uint32_t address =
      ((crtc[pc::crtc::kCursorLocationHigh] << 8) | crtc[pc::crtc::kCursorLocationLow]) %
      pc::kTextWindowCells;
  const int char_height = (crtc[pc::crtc::kMaximumScanLine] & 0x1F) + 1;
  for (int row = 0; row < kRows; ++row) {
    const int line = RowDisplayLine(row, char_height);
    if (line < 0) return;
    const uint32_t row_address = pc::DisplayedLine(vga, line).address;
    const uint32_t column = (address + pc::kTextWindowCells - row_address) % pc::kTextWindowCells;
    if (column < static_cast<uint32_t>(kColumns)) {
      picture.cursor_shown = true;
      picture.cursor_row = row;
      picture.cursor_column = static_cast<int>(column);
      return;
    }
  }
}

}  // namespace

Picture CapturePicture(const pc::Machine& machine, uint64_t frame_counter) {
  Picture picture;
  const pc::VgaAdapter& vga = machine.vga();
  if (vga.graphics_mode() || !vga.screen_enabled() || (vga.sequencer(1) & kScreenOff)) {
    for (Cell& cell : picture.cells) cell = {0x20, 0x000000, 0x000000};
    return picture;
  }
  const ScreenCells cells = DisplayedCells(machine);
  const std::array<uint32_t, 16> colours = pc::TextColours(vga);
  const bool blink = vga.blink_enabled();
  const bool blink_on = frame_counter % pc::kCharBlinkPeriodFrames < pc::kCharBlinkPeriodFrames / 2;
  for (size_t i = 0; i < cells.size(); ++i) {
    const uint8_t attribute = cells[i].attribute;
    Cell& cell = picture.cells[i];
    cell.character = cells[i].character;
    cell.foreground = colours[attribute & 0x0F];
    if (blink) {
      cell.background = colours[(attribute >> 4) & 0x07];
      if ((attribute & 0x80) && !blink_on) cell.foreground = cell.background;
    } else {
      cell.background = colours[attribute >> 4];
    }
    // A blank shows no foreground, so a change of it (the pulse behind a padded title) is no
    // change of the picture.
    if (cell.character == 0x00 || cell.character == 0x20 || cell.character == 0xFF) {
      cell.foreground = cell.background;
    }
  }
  PlaceCursor(vga, picture);
  return picture;
}

}  // namespace emag::host::terminal
