// The final screen: what the display shows when a run stops, as text.
//
// On DOS the exit screen and the closing lines stayed on the monitor after the program ended;
// emag writes them to standard output instead. The 25 rows are taken as the adapter displays
// them (from the latched start address, with the split screen's lower part from address 0),
// code page 437 becomes UTF-8, and on a terminal each cell gets its colours from the attribute
// palette and the DAC as 24-bit ANSI colour codes.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "src/pc/machine.h"
#include "src/pc/text_walk.h"

namespace emag::host {

inline constexpr int kFinalScreenColumns = pc::kTextColumns;
inline constexpr int kFinalScreenRows = 25;

struct ScreenCell {
  uint8_t character = 0x20;
  uint8_t attribute = 0x07;
};
using ScreenCells = std::array<ScreenCell, kFinalScreenColumns * kFinalScreenRows>;

// The display line that stands for text row `row` (from 0) of rows `char_height` lines tall:
// its middle line, so the row shown is the one that fills most of the row's lines (with a
// preset row scan of 8 the upper one still has half). -1 when the row is below the display.
int RowDisplayLine(int row, int char_height);

// The cells of the 25 displayed rows, row after row. A graphics mode or a blanked screen shows
// no text: all cells are blank.
ScreenCells DisplayedCells(const pc::Machine& machine);

// The displayed rows as UTF-8 lines, each ended by "\n". Plain text drops the blanks at the end
// of each row; with colours every row keeps its 80 cells and ends by resetting the colours.
std::string FinalScreenText(const pc::Machine& machine, bool ansi_colours);

// Whether standard output is a terminal (and so gets colours).
bool StandardOutputIsTerminal();

}  // namespace emag::host
