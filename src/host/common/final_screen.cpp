/*
 * Turns the adapter's displayed text into printable lines. DisplayedCells picks one display line
 * for each text row through RowDisplayLine and copies that line's character and attribute pairs
 * into a fixed grid, which FinalScreenText then trims or colours and encodes. Both only read the
 * machine. A grid left unfilled still prints as 25 rows, since its cells start out as spaces.
 */
#include "src/host/common/final_screen.h"

#include <unistd.h>

#include "src/common/cp437.h"
#include "src/common/utf8.h"
#include "src/pc/scanout.h"

namespace emag::host {

namespace {

// An attribute colour (0x00RRGGBB) as the "R;G;B" of an ANSI 24-bit colour code.
void AppendRgb(uint32_t colour, std::string& out) {
  out += std::to_string((colour >> 16) & 0xFF) + ';' + std::to_string((colour >> 8) & 0xFF) + ';' +
         std::to_string(colour & 0xFF);
}

void AppendCharacter(uint8_t character, std::string& out) {
  const char32_t code_point = common::Cp437ToUnicode(character);
  // Cells the font shows blank (00h and the control range a terminal would act on) print as
  // spaces.
  common::AppendUtf8(code_point < 0x20 || code_point == 0x7F ? U' ' : code_point, out);
}

}  // namespace

int RowDisplayLine(int row, int char_height) {
  const int line = row * char_height + char_height / 2 - 1;
  return line < static_cast<int>(pc::kDisplayedLines) ? line : -1;
}

ScreenCells DisplayedCells(const pc::Machine& machine) {
  ScreenCells cells{};
  const pc::VgaAdapter& vga = machine.vga();
  if (vga.graphics_mode() || !vga.screen_enabled()) return cells;
  const auto& text = machine.memory().text();
  const int char_height =
      (vga.crtc_registers()[pc::crtc::kMaximumScanLine] & pc::crtc::maximum_scan_line::kMask) + 1;
  for (int row = 0; row < kFinalScreenRows; ++row) {
    const int line = RowDisplayLine(row, char_height);
    // Sample lines only grow with the row, so the first one below the display ends the copy and
    // the remaining rows stay blank.
    if (line < 0) break;
    const pc::TextRow shown = pc::DisplayedRow(vga, text, line);
    for (int column = 0; column < kFinalScreenColumns; ++column) {
      ScreenCell& cell = cells[row * kFinalScreenColumns + column];
      cell.character = shown.cells[2 * column];
      cell.attribute = shown.cells[2 * column + 1];
    }
  }
  return cells;
}

std::string FinalScreenText(const pc::Machine& machine, bool ansi_colours) {
  const ScreenCells cells = DisplayedCells(machine);
  const pc::VgaAdapter& vga = machine.vga();
  const bool blink = vga.blink_enabled();
  const std::array<uint32_t, 16> colours = pc::TextColours(vga);
  std::string out;
  for (int row = 0; row < kFinalScreenRows; ++row) {
    const ScreenCell* line = &cells[row * kFinalScreenColumns];
    int length = kFinalScreenColumns;
    if (!ansi_colours) {
      // 00h, 20h and FFh all count as blanks here. A row of nothing else shrinks to length 0 and
      // prints as a bare newline.
      while (length > 0 &&
             (line[length - 1].character == 0x00 || line[length - 1].character == 0x20 ||
              line[length - 1].character == 0xFF)) {
        --length;
      }
    }
    // No attribute equals -1, so the first cell of each row writes its colours again, which the
    // reset at the end of the row before makes necessary.
    int previous_attribute = -1;
    for (int column = 0; column < length; ++column) {
      const ScreenCell& cell = line[column];
      if (ansi_colours && cell.attribute != previous_attribute) {
        previous_attribute = cell.attribute;
        const bool blinking = blink && (cell.attribute & 0x80) != 0;
        // With blinking on, bit 7 is no part of the background: 9Eh is colour 14 blinking on 1.
        // With it off, the same byte is 14 on 9.
        const auto background =
            static_cast<uint8_t>(blink ? (cell.attribute >> 4) & 0x07 : cell.attribute >> 4);
        // The leading 0 resets first, so that blinking does not run on into the next attribute.
        out += blinking ? "\x1b[0;5;38;2;" : "\x1b[0;38;2;";
        AppendRgb(colours[cell.attribute & 0x0F], out);
        out += ";48;2;";
        AppendRgb(colours[background], out);
        out += 'm';
      }
      AppendCharacter(cell.character, out);
    }
    if (ansi_colours) out += "\x1b[0m";
    out += '\n';
  }
  return out;
}

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

}  // namespace emag::host
