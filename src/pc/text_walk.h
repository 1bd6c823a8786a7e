// The text-mode walk: which cells of the text window each display line shows.
//
// A VGA in text mode does not draw "25 rows"; its CRT controller walks memory line by line with
// two counters, and everything that shows text follows the same walk: the scan-out for pixels,
// the final screen and the terminal for cells.
//
//   - At the top of the frame the row address is the latched start address and the row scan
//     counter the latched preset row scan (CR08 bits 0-4).
//   - At the end of each display line:
//       - after the line compare line (CR18, CR07 bit 4, CR09 bit 6) both restart at 0: the split
//         screen's lower part shows memory from address 0, scan line 0, and its pel panning is
//         none when AR10 bit 5 says so;
//       - else at the last scan line of a row (CR09 bits 0-4) the row address moves on by the
//         offset register (CR13, in words: two cells each) and the row scan restarts at 0;
//       - else the row scan counts up, in 5 bits (a preset row scan past the last scan line
//         counts on to 31 and wraps to 0).
//   - A line shows CR01 + 1 cells from its row address; addresses wrap at the end of the 32 KB
//     window (cell 16384 is cell 0).
//
// The walk reads the adapter's latched values, so registers written during a frame show from
// the next one, as on the hardware.
//
// Two ways in:
//   - TextWalk steps line by line; the scan-out draws a frame with it, one Step() a line, at
//     no more cost than its own counters had.
//   - DisplayedLine(vga, y) and DisplayedRow(vga, text, y) answer for one display line: "which
//     cells does line y show, at which glyph scan line and pel panning". A text consumer that
//     works in rows asks for the line it takes to stand for each row (the final screen takes
//     the middle line of each 16-line row, so that a row scrolled half out still counts as the
//     row that fills most of it).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "src/pc/memory.h"
#include "src/pc/vga.h"

namespace emag::pc {

inline constexpr uint32_t kTextWindowCells = kTextWindowBytes / 2;
inline constexpr int kTextColumns = 80;           // mode 3's cells a row
inline constexpr int kRowScanCounterMask = 0x1F;  // the row scan counter has 5 bits

// The walk's parameters, as the adapter holds them for the current frame.
struct TextGeometry {
  uint32_t start_address = 0;  // latched, in cells
  int preset_row_scan = 0;     // latched, 0-31
  int last_scan = 15;          // CR09 bits 0-4: the character height - 1
  uint32_t pitch_cells = 80;   // CR13 * 2
  int line_compare = 0x3FF;    // the last line of the upper part
  int columns = 80;            // CR01 + 1: cells a line shows
  bool nine_dot = true;        // SR01 bit 0 clear: 9 pixels a cell
  int upper_pan_shift = 0;     // pixels the upper part moves left (from the latched pel panning)
  int lower_pan_shift = 0;     // pixels the split's lower part moves left
};

TextGeometry ReadTextGeometry(const VgaAdapter& vga);

// The pixel shift of a pel panning code: in 9-dot cells 8 is no shift and 0-7 shift left by
// 1-8 pixels (9-15 act as 8); in 8-dot cells the code is the shift, modulo 8.
int PanShift(uint8_t code, bool nine_dot);

// What one display line shows.
struct TextLine {
  uint32_t address = 0;     // its first cell, in cells from the start of the window (< 16384)
  int row_scan = 0;         // the glyph scan line drawn on it, 0-31
  int pan_shift = 0;        // pixels it moves left, 0-8; with a shift, part of one more cell shows
  bool lower_part = false;  // below the line compare line
};

// The CRT controller's counters, line by line from the top of the frame.
class TextWalk {
 public:
  explicit TextWalk(const TextGeometry& geometry)
      : geometry_(geometry),
        line_{geometry.start_address % kTextWindowCells,
              geometry.preset_row_scan & kRowScanCounterMask, geometry.upper_pan_shift, false} {}

  int y() const { return y_; }  // the display line the walk is on, from 0
  const TextLine& line() const { return line_; }

  // The counters as they step at the end of the line.
  void Step() {
    if (y_ == geometry_.line_compare) {
      line_.address = 0;
      line_.row_scan = 0;
      line_.pan_shift = geometry_.lower_pan_shift;
      line_.lower_part = true;
    } else if (line_.row_scan == geometry_.last_scan) {
      line_.address = (line_.address + geometry_.pitch_cells) % kTextWindowCells;
      line_.row_scan = 0;
    } else {
      line_.row_scan = (line_.row_scan + 1) & kRowScanCounterMask;
    }
    ++y_;
  }

 private:
  TextGeometry geometry_;
  TextLine line_;
  int y_ = 0;
};

// What display line `y` (0-399) shows this frame.
TextLine DisplayedLine(const VgaAdapter& vga, int y);

// Calls run(byte_offset, first, n) for each stretch of consecutive memory that `count` cells
// from cell `address` on occupy: n cells at byte `byte_offset` of the window, which are cells
// first to first + n - 1 of the line. A line that runs past the end of the window continues at
// its start.
template <typename Run>
void ForEachCellRun(uint32_t address, int count, Run run) {
  for (int done = 0; done < count;) {
    const size_t offset = (2 * (address + static_cast<uint32_t>(done))) % kTextWindowBytes;
    const int n = std::min(count - done, static_cast<int>((kTextWindowBytes - offset) / 2));
    run(offset, done, n);
    done += n;
  }
}

// Copies `count` cells (character, attribute) from cell `address` on, wrapping at the end of
// the window, to `out` (2 * count bytes).
void CopyCells(const std::array<uint8_t, kTextWindowBytes>& text, uint32_t address, int count,
               uint8_t* out);

// The 80 cells display line `y` shows, with its scan line and panning.
struct TextRow {
  TextLine line;
  std::array<uint8_t, 2 * kTextColumns> cells{};  // character, attribute; left to right
};
TextRow DisplayedRow(const VgaAdapter& vga, const std::array<uint8_t, kTextWindowBytes>& text,
                     int y);

}  // namespace emag::pc
