// What the terminal shows: the displayed text cells with their colours worked out, and the
// cursor.
//
// The cells are the 25 rows the adapter displays (the same walk as the scan-out and the final
// screen: start address, split screen, a row shown when most of it is on the display). Each
// cell keeps its colours as the adapter shows them this frame, through the attribute palette
// and the DAC and with the blink phase of the frame counter applied, so two pictures differ
// exactly where the monitor's picture would: a palette step that touches two colours changes
// only the cells drawn in them. A blank cell (00h, 20h, FFh) takes its background as its
// foreground, since no foreground shows in it.
#pragma once

#include <array>
#include <cstdint>

#include "src/host/common/final_screen.h"
#include "src/host/terminal/colour.h"
#include "src/pc/machine.h"

namespace emag::host::terminal {

inline constexpr int kColumns = kFinalScreenColumns;
inline constexpr int kRows = kFinalScreenRows;

struct Cell {
  uint8_t character = 0x20;  // code page 437
  Rgb foreground = 0xAAAAAA;
  Rgb background = 0x000000;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Picture {
  std::array<Cell, kColumns * kRows> cells{};
  // The hardware cursor, where a displayed row shows its cell; hidden when the CRT controller
  // hides it (CR0A bit 5, or an end line above the start line) or no displayed row holds it.
  // The terminal's own cursor blinks, so the blink phase is not part of the picture.
  bool cursor_shown = false;
  int cursor_row = 0;  // from 0
  int cursor_column = 0;
  friend bool operator==(const Picture&, const Picture&) = default;
};

// The picture of frame `frame_counter` (which gives the blink phase) as the machine's adapter
// and text window stand now. A graphics mode or a blanked screen shows black.
Picture CapturePicture(const pc::Machine& machine, uint64_t frame_counter);

}  // namespace emag::host::terminal
