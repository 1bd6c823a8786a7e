/*
 * Finds the display lines that need redrawing by comparing two snapshots of what the picture is
 * made from. CaptureFrameInputs fills a snapshot, ChangedLines compares an older with a newer one,
 * and Bands joins the resulting lines into runs. ChangedLines first settles the differences that
 * touch the whole frame; past that point both frames share cell width, column count, blink mode
 * and font, so the helpers for single lines can take these from the newer frame alone. The costly
 * look at glyphs comes last, on lines already known to show the same cells.
 */
#include "src/host/common/frame_changes.h"

#include <algorithm>
#include <cstring>

#include "src/pc/vga_registers.h"

namespace emag::host {

namespace {

uint32_t DacColour(const pc::DacEntry& entry) {
  return static_cast<uint32_t>(pc::Widen6To8(entry.red & pc::kDacValueMask)) << 16 |
         static_cast<uint32_t>(pc::Widen6To8(entry.green & pc::kDacValueMask)) << 8 |
         pc::Widen6To8(entry.blue & pc::kDacValueMask);
}

// The cells a display line draws: one more while the pel panning shows part of the next.
int CellsOnLine(const FrameInputs& in, const pc::TextLine& line) {
  const int cell_width = in.nine_dot ? 9 : 8;
  const int width = std::min(in.columns * cell_width, pc::Frame::kWidth);
  // The first bound is the cells there are, the second the cells that the pixels reach, rounded
  // up. For 40 cells of 8 pixels in a wider frame, a pan of 3 gives min(41, 330 / 8) = 41, and no
  // pan gives 40.
  return std::min(in.columns + (line.pan_shift ? 1 : 0),
                  (line.pan_shift + width + cell_width - 1) / cell_width);
}

// The cell of the line under the cursor, or -1 when the cursor is not drawn on the line.
int CursorColumn(const FrameInputs& in, const pc::TextLine& line, int count) {
  if (!in.cursor_shown || line.row_scan < in.cursor_first || line.row_scan > in.cursor_last) {
    return -1;
  }
  // Adding the window size before subtracting makes the distance wrap round the text window: a
  // line starting 3 cells before its end has the cursor address 2 at column 5. A cursor before the
  // line comes out as a large column, which the count then rejects.
  const uint32_t column =
      (in.cursor_address + pc::kTextWindowCells - line.address) % pc::kTextWindowCells;
  return column < static_cast<uint32_t>(count) ? static_cast<int>(column) : -1;
}

bool SameCells(const FrameInputs& before, const FrameInputs& after, uint32_t address, int count) {
  bool same = true;
  // Offsets are in bytes and n in cells, hence the 2 * n. Once a run differs, the later ones skip
  // their memcmp.
  pc::ForEachCellRun(address, count, [&](size_t offset, int, int n) {
    same = same && std::memcmp(before.text.data() + offset, after.text.data() + offset,
                               2 * static_cast<size_t>(n)) == 0;
  });
  return same;
}

// Whether a line that shows the same cells in both frames looks different: a colour it shows
// changed, or a visible character on it blinks and the phase turned.
bool LineLooksDifferent(const FrameInputs& in, const pc::TextLine& line, int count,
                        uint16_t changed_colours, bool blink_turned) {
  // The glyph, font and colours are all read from one frame, so the caller must have ruled out
  // differences in cells, font and walk first.
  const int cursor_column = CursorColumn(in, line, count);
  bool different = false;
  pc::ForEachCellRun(line.address, count, [&](size_t offset, int first, int n) {
    for (int i = 0; i < n && !different; ++i) {
      const uint8_t character = in.text[offset + 2 * static_cast<size_t>(i)];
      const uint8_t attribute = in.text[offset + 2 * static_cast<size_t>(i) + 1];
      // Each glyph takes 32 bytes of the font, one for each scan line: character 41h at row scan 3
      // is byte 65 * 32 + 3 = 2083.
      const uint8_t bits = in.font[character * 32u + static_cast<unsigned>(line.row_scan)];
      // The ninth dot repeats the eighth for C0h-DFh when line graphics are on, and otherwise
      // shows the background. That is why a scan line of FFh can still show background in nine-dot
      // mode.
      const bool extend = in.nine_dot && in.line_graphics && character >= 0xC0 &&
                          character <= 0xDF && (bits & 0x01);
      // The cursor is drawn in the foreground colour, so its cell shows that colour even where the
      // glyph's scan line is blank.
      const bool shows_foreground = bits != 0 || first + i == cursor_column;
      const bool shows_background = bits != 0xFF || (in.nine_dot && !extend);
      const int foreground = attribute & 0x0F;
      const int background = in.blink_enabled ? (attribute >> 4) & 0x07 : attribute >> 4;
      if (shows_foreground && (changed_colours >> foreground & 1)) different = true;
      if (shows_background && (changed_colours >> background & 1)) different = true;
      // Blinking swaps the glyph's dots between foreground and background, so it is invisible on a
      // blank scan line or where both are the same colour.
      if (blink_turned && (attribute & 0x80) && bits != 0 &&
          in.colours[static_cast<size_t>(foreground)] !=
              in.colours[static_cast<size_t>(background)]) {
        different = true;
      }
    }
  });
  return different;
}

}  // namespace

void CaptureFrameInputs(const pc::VgaAdapter& vga,
                        const std::array<uint8_t, pc::kTextWindowBytes>& text,
                        uint64_t frame_counter, FrameInputs& out) {
  const auto& crtc = vga.crtc_registers();
  const auto& ar = vga.attribute_registers();
  out.overscan = DacColour(vga.dac()[ar[pc::attr::kOverscan]]);
  // Cleared before the early returns below. They leave the text fields as an earlier capture set
  // them, so those may be read only while text_picture is true.
  out.text_picture = false;
  if (vga.graphics_mode() ||
      (vga.sequencer(pc::seq::kClockingMode) & pc::seq::clocking_mode::kScreenOff)) {
    out.fill = 0;
    return;
  }
  if (!vga.screen_enabled()) {
    out.fill = out.overscan;
    return;
  }
  out.text_picture = true;
  const pc::TextGeometry geometry = pc::ReadTextGeometry(vga);
  out.colours = pc::TextColours(vga);
  out.nine_dot = geometry.nine_dot;
  out.line_graphics = (ar[pc::attr::kModeControl] & pc::attr::mode_control::kLineGraphics) != 0;
  out.blink_enabled = vga.blink_enabled();
  out.blink_on_phase = frame_counter % pc::kCharBlinkPeriodFrames < pc::kCharBlinkPeriodFrames / 2;
  out.columns = geometry.columns;
  const uint8_t start = crtc[pc::crtc::kCursorStart];
  out.cursor_first = start & pc::crtc::cursor_start::kMask;
  out.cursor_last = crtc[pc::crtc::kCursorEnd] & pc::crtc::cursor_end::kMask;
  // A cursor whose last scan line lies above its first is not shown at all; it does not wrap round
  // the cell.
  out.cursor_shown =
      !(start & pc::crtc::cursor_start::kCursorDisable) && out.cursor_last >= out.cursor_first &&
      frame_counter % pc::kCursorBlinkPeriodFrames < pc::kCursorBlinkPeriodFrames / 2;
  out.cursor_address =
      ((crtc[pc::crtc::kCursorLocationHigh] << 8) | crtc[pc::crtc::kCursorLocationLow]) %
      pc::kTextWindowCells;
  for (pc::TextWalk walk(geometry); walk.y() < pc::Frame::kHeight; walk.Step()) {
    out.lines[static_cast<size_t>(walk.y())] = walk.line();
  }
  // The font and the text are copied whole, so the snapshot stays as it was while the machine runs
  // on.
  out.font = vga.font();
  out.text = text;
}

LineSet ChangedLines(const FrameInputs& before, const FrameInputs& after) {
  LineSet changed;
  // With a one-colour frame on either side there are no lines to tell apart: all of them change or
  // none does. Two such frames are equal when their fills are.
  if (!before.text_picture || !after.text_picture) {
    if (before.text_picture != after.text_picture || before.fill != after.fill) changed.set();
    return changed;
  }
  const int cell_width = after.nine_dot ? 9 : 8;
  const bool overscan_shows = after.columns * cell_width < pc::Frame::kWidth;
  // Each of these can alter any line, so the whole frame is marked. Overscan counts only where the
  // cells leave room for it.
  if (before.nine_dot != after.nine_dot || before.line_graphics != after.line_graphics ||
      before.blink_enabled != after.blink_enabled || before.columns != after.columns ||
      (overscan_shows && before.overscan != after.overscan) || before.font != after.font) {
    changed.set();
    return changed;
  }
  uint16_t changed_colours = 0;
  for (size_t c = 0; c < after.colours.size(); ++c) {
    // Bit c stands for attribute colour c: changes to colours 1 and 4 give 0012h.
    if (before.colours[c] != after.colours[c]) changed_colours |= static_cast<uint16_t>(1u << c);
  }
  const bool blink_turned = after.blink_enabled && before.blink_on_phase != after.blink_on_phase;
  const bool cursor_moved =
      before.cursor_shown != after.cursor_shown || before.cursor_address != after.cursor_address ||
      before.cursor_first != after.cursor_first || before.cursor_last != after.cursor_last;
  const auto same_line = [&](size_t y) {
    const pc::TextLine& was = before.lines[y];
    const pc::TextLine& is = after.lines[y];
    return was.address == is.address && was.row_scan == is.row_scan &&
           was.pan_shift == is.pan_shift;
  };
  // The usual frame of a screen at rest: the same memory, walked the same way, in the same
  // colours.
  const bool same_text = before.text == after.text;
  bool same_walk = true;
  for (size_t y = 0; y < after.lines.size() && same_walk; ++y) same_walk = same_line(y);
  const bool looks_may_change = changed_colours != 0 || blink_turned;
  if (same_text && same_walk && !looks_may_change && !cursor_moved) return changed;

  // The attributes that a colour change or the blink phase reaches; a row without any of them
  // looks the same on every line, which is asked once a row, not once a line.
  std::array<bool, 256> reached{};
  // This table ignores glyphs, so it may mark too much but misses no attribute. If only colour 4
  // changed, it marks 04h, 14h and so on, 40h-4Fh, and with blinking on C0h-CFh too.
  for (int attribute = 0; attribute < 256 && looks_may_change; ++attribute) {
    const int foreground = attribute & 0x0F;
    const int background = after.blink_enabled ? (attribute >> 4) & 0x07 : attribute >> 4;
    reached[static_cast<size_t>(attribute)] = (changed_colours >> foreground & 1) ||
                                              (changed_colours >> background & 1) ||
                                              (blink_turned && (attribute & 0x80));
  }
  uint32_t row_address = pc::kTextWindowCells;  // none yet
  int row_count = 0;
  bool row_reached = false;
  for (size_t y = 0; y < after.lines.size(); ++y) {
    const pc::TextLine& was = before.lines[y];
    const pc::TextLine& is = after.lines[y];
    const int count = CellsOnLine(after, is);
    // The lines of one text row share an address, so the scan is reused until the address or the
    // cell count changes.
    if (looks_may_change && (is.address != row_address || count != row_count)) {
      row_address = is.address;
      row_count = count;
      row_reached = false;
      pc::ForEachCellRun(is.address, count, [&](size_t offset, int, int n) {
        for (int i = 0; i < n && !row_reached; ++i) {
          row_reached = reached[after.text[offset + 2 * static_cast<size_t>(i) + 1]];
        }
      });
    }
    // Compares where the cursor falls on this line in each frame, so both the line it left and the
    // line it reached are marked. A hidden cursor gives -1 on both sides and marks nothing.
    const bool cursor_here =
        cursor_moved && CursorColumn(before, was, count) != CursorColumn(after, is, count);
    // The order matters: LineLooksDifferent reads only the newer frame, and is reached only once
    // the walk and the cells are known to match.
    if (!same_line(y) || (!same_text && !SameCells(before, after, is.address, count)) ||
        cursor_here ||
        ((row_reached || CursorColumn(after, is, count) >= 0) && looks_may_change &&
         LineLooksDifferent(after, is, count, changed_colours, blink_turned))) {
      changed.set(y);
    }
  }
  return changed;
}

std::vector<LineBand> Bands(const LineSet& lines) {
  std::vector<LineBand> bands;
  const int count = static_cast<int>(lines.size());
  for (int y = 0; y < count;) {
    if (!lines[static_cast<size_t>(y)]) {
      ++y;
      continue;
    }
    // The band starts empty, but line y is set, so the loop below takes at least that line and the
    // outer loop moves on.
    LineBand band{y, y};
    while (band.end < count && lines[static_cast<size_t>(band.end)]) ++band.end;
    bands.push_back(band);
    y = band.end;
  }
  return bands;
}

}  // namespace emag::host
