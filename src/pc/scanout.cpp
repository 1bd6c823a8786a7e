// How a frame flows. The adapter's state decides first whether there is a text picture at all:
// a graphics mode shows black, and a cleared palette-address-source bit (the attribute
// controller is being programmed) shows the overscan colour. Otherwise the 16 attribute colours
// are worked out once, through colour plane enable, the palette registers, colour select and
// the DAC, and from them the foreground and background of all 256 attributes with the blink
// phase applied. Then the 400 display lines are drawn one after another as the CRT controller
// walks memory (text_walk.h: start address, preset row scan, maximum scan line, offset, line
// compare). The lines that show the same cells at consecutive scan lines with the same panning
// (a text row, or the part of it the frame's edges and the split leave) are a run: its cells
// are decoded once and drawn cell by cell down all the run's lines, one more cell when the pel
// panning shifts the picture left (so that part of an 81st cell shows); then each line gets
// its partial edge cells, the cursor over its cell and the overscan past the text.
//
// A cell's scan line is one glyph byte and one attribute. A precomputed table turns the glyph
// byte into eight lane masks, and the pixels are background ^ ((foreground ^ background) &
// mask), eight pixels to one or two vector operations, so no pixel is decided one at a time.
// The 9th column is background for all but the line-drawing characters, so only their cells
// take it from the glyph.
#include "src/pc/scanout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "src/pc/text_walk.h"

namespace emag::pc {

namespace {

constexpr int kMaxColumns = 256;  // CR01 + 1

// Eight pixels in one 256-bit operation where the target has them (AVX), else in two of 128
// bits: a 256-bit vector on a target without AVX would pass through the stack.
#ifdef __AVX__
using U32x8 = uint32_t __attribute__((vector_size(32)));
inline void StoreEight(uint32_t background, uint32_t flip, const uint32_t* mask, uint32_t* out) {
  U32x8 lanes;
  std::memcpy(&lanes, mask, sizeof lanes);
  const U32x8 pixels = background ^ (flip & lanes);
  std::memcpy(out, &pixels, sizeof pixels);
}
#else
using U32x4 = uint32_t __attribute__((vector_size(16)));
inline void StoreEight(uint32_t background, uint32_t flip, const uint32_t* mask, uint32_t* out) {
  U32x4 left;
  U32x4 right;
  std::memcpy(&left, mask, sizeof left);
  std::memcpy(&right, mask + 4, sizeof right);
  left = background ^ (flip & left);
  right = background ^ (flip & right);
  std::memcpy(out, &left, sizeof left);
  std::memcpy(out + 4, &right, sizeof right);
}
#endif

// For each glyph byte, eight lanes of all-ones where the pixel is foreground, left to right.
struct LaneMasks {
  uint32_t lane[8];
};
constexpr std::array<LaneMasks, 256> MakeLaneMasks() {
  std::array<LaneMasks, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < 8; ++x) masks[bits].lane[x] = (bits & (0x80 >> x)) ? 0xFFFFFFFFu : 0u;
  }
  return masks;
}
alignas(32) constexpr std::array<LaneMasks, 256> kLaneMasks = MakeLaneMasks();

// For each attribute its background and foreground ^ background, side by side so that one
// load fetches both; and for each character whether the 9th column repeats the 8th (all ones:
// the line-drawing characters C0h-DFh with line graphics on) or is background.
struct AttributeColours {
  struct Pair {
    uint32_t background;
    uint32_t flip;
  };
  std::array<Pair, 256> colours;
  std::array<uint32_t, 256> ninth_column;
};

AttributeColours MakeAttributeColours(const CellLook& look) {
  AttributeColours table;
  for (int attribute = 0; attribute < 256; ++attribute) {
    uint32_t foreground = look.colours[attribute & 0x0F];
    uint32_t background;
    if (look.blink_enabled) {
      background = look.colours[(attribute >> 4) & 0x07];
      if ((attribute & 0x80) && !look.blink_on_phase) foreground = background;
    } else {
      background = look.colours[attribute >> 4];
    }
    table.colours[static_cast<size_t>(attribute)] = {background, foreground ^ background};
  }
  for (int character = 0; character < 256; ++character) {
    const bool extend =
        look.nine_dot && look.line_graphics && character >= 0xC0 && character <= 0xDF;
    table.ninth_column[static_cast<size_t>(character)] = extend ? 0xFFFFFFFFu : 0u;
  }
  return table;
}

// A cell as all its scan lines draw it: the background, foreground ^ background, the same for
// the 9th column where the glyph's 8th column is set (foreground ^ background only for the
// line-drawing characters), and the glyph's first scan line.
struct DecodedCell {
  uint32_t background;
  uint32_t flip;
  uint32_t ninth_flip;
  const uint8_t* glyph;
};

void DecodeCells(const uint8_t* cells, int count, const CellLook& look,
                 const AttributeColours& table, DecodedCell* out) {
  for (int i = 0; i < count; ++i) {
    const uint8_t character = cells[2 * i];
    const AttributeColours::Pair colours = table.colours[cells[2 * i + 1]];
    // The 9th column is background, except that the line-drawing characters continue their
    // 8th column into it so that boxes join up.
    out[i] = {colours.background, colours.flip, colours.flip & table.ninth_column[character],
              look.font + static_cast<size_t>(character) * static_cast<size_t>(look.glyph_stride)};
  }
}

// Scan lines [first_scan, first_scan + lines) of `count` decoded cells, one display line after
// another `stride` pixels apart. The cells are drawn one after another, each down all its scan
// lines, so that a cell's colours and glyph are fetched once for the lot and each of its scan
// lines costs a glyph byte, a mask and its stores.
template <bool kNineDot>
void DrawCellColumns(const DecodedCell* cells, int count, int first_scan, int lines, uint32_t* out,
                     size_t stride) {
  constexpr int kCellWidth = kNineDot ? 9 : 8;
  for (int i = 0; i < count; ++i) {
    const DecodedCell cell = cells[i];
    const uint8_t* glyph = cell.glyph + first_scan;
    uint32_t* target = out + static_cast<size_t>(i) * kCellWidth;
    if (!kNineDot || cell.ninth_flip == 0) {
      // The 9th column, if any, is background all the way down.
#pragma GCC unroll 4
      for (int s = 0; s < lines; ++s) {
        StoreEight(cell.background, cell.flip, kLaneMasks[glyph[s]].lane, target);
        if constexpr (kNineDot) target[8] = cell.background;
        target += stride;
      }
      continue;
    }
    // A line-drawing character: the 9th column repeats the 8th, taken from the 8th lane of
    // the same mask without a branch.
#pragma GCC unroll 4
    for (int s = 0; s < lines; ++s) {
      const uint32_t* mask = kLaneMasks[glyph[s]].lane;
      StoreEight(cell.background, cell.flip, mask, target);
      target[8] = cell.background ^ (cell.ninth_flip & mask[7]);
      target += stride;
    }
  }
}

void DrawColumns(const DecodedCell* cells, int count, int first_scan, int lines, bool nine_dot,
                 uint32_t* out, size_t stride) {
  if (nine_dot) {
    DrawCellColumns<true>(cells, count, first_scan, lines, out, stride);
  } else {
    DrawCellColumns<false>(cells, count, first_scan, lines, out, stride);
  }
}

uint32_t DacColour(const DacEntry& entry) {
  return static_cast<uint32_t>(Widen6To8(entry.red & kDacValueMask)) << 16 |
         static_cast<uint32_t>(Widen6To8(entry.green & kDacValueMask)) << 8 |
         Widen6To8(entry.blue & kDacValueMask);
}

struct Cursor {
  bool shown = false;
  uint32_t address = 0;  // in cells, within the text window
  int first_line = 0;
  int last_line = 0;
};

Cursor FrameCursor(const std::array<uint8_t, crtc::kCount>& crtc, uint64_t frame_counter) {
  Cursor cursor;
  const uint8_t start = crtc[crtc::kCursorStart];
  cursor.first_line = start & crtc::cursor_start::kMask;
  cursor.last_line = crtc[crtc::kCursorEnd] & crtc::cursor_end::kMask;
  const bool blink_on = frame_counter % kCursorBlinkPeriodFrames < kCursorBlinkPeriodFrames / 2;
  cursor.shown = !(start & crtc::cursor_start::kCursorDisable) &&
                 cursor.last_line >= cursor.first_line && blink_on;
  cursor.address =
      ((crtc[crtc::kCursorLocationHigh] << 8) | crtc[crtc::kCursorLocationLow]) % kTextWindowCells;
  return cursor;
}

}  // namespace

std::array<uint32_t, 16> TextColours(const VgaAdapter& vga) {
  const auto& ar = vga.attribute_registers();
  const uint8_t plane_enable = ar[attr::kColorPlaneEnable] & attr::color_plane_enable::kMask;
  const uint8_t select = ar[attr::kColorSelect];
  std::array<uint32_t, 16> colours{};
  for (int c = 0; c < 16; ++c) {
    const uint8_t palette = ar[c & plane_enable] & attr::kPaletteMask;
    int index = (ar[attr::kModeControl] & attr::mode_control::kPaletteBits54Select)
                    ? (palette & 0x0F) | ((select & attr::color_select::kBits54Mask) << 4)
                    : palette;
    index |= (select & attr::color_select::kBits76Mask) << 4;
    colours[c] = DacColour(vga.dac()[index]);
  }
  return colours;
}

void RenderCells(const uint8_t* cells, int columns, int rows, int char_height, const CellLook& look,
                 uint32_t* out, int out_stride) {
  const AttributeColours table = MakeAttributeColours(look);
  std::vector<DecodedCell> decoded(static_cast<size_t>(std::max(columns, 0)));
  for (int row = 0; row < rows; ++row) {
    DecodeCells(cells + static_cast<size_t>(row) * columns * 2, columns, look, table,
                decoded.data());
    DrawColumns(decoded.data(), columns, 0, char_height, look.nine_dot, out,
                static_cast<size_t>(out_stride));
    out += static_cast<size_t>(out_stride) * static_cast<size_t>(std::max(char_height, 0));
  }
}

void RenderFrame(const VgaAdapter& vga, const std::array<uint8_t, kTextWindowBytes>& text,
                 uint64_t frame_counter, Frame& out) {
  out.pixels.resize(static_cast<size_t>(Frame::kWidth) * Frame::kHeight);
  RenderFrame(vga, text, frame_counter, out.pixels.data(), Frame::kWidth);
}

void RenderFrame(const VgaAdapter& vga, const std::array<uint8_t, kTextWindowBytes>& text,
                 uint64_t frame_counter, uint32_t* pixels, size_t stride) {
  RenderLines(vga, text, frame_counter, 0, Frame::kHeight, pixels, stride);
}

void RenderLines(const VgaAdapter& vga, const std::array<uint8_t, kTextWindowBytes>& text,
                 uint64_t frame_counter, int first_line, int end_line, uint32_t* pixels,
                 size_t stride) {
  first_line = std::max(first_line, 0);
  end_line = std::min(end_line, static_cast<int>(Frame::kHeight));
  auto fill = [&](uint32_t colour) {
    for (int y = first_line; y < end_line; ++y) {
      std::fill_n(pixels + static_cast<size_t>(y - first_line) * stride, Frame::kWidth, colour);
    }
  };
  const auto& crtc = vga.crtc_registers();
  const auto& ar = vga.attribute_registers();
  const uint32_t overscan = DacColour(vga.dac()[ar[attr::kOverscan]]);
  if (vga.graphics_mode() || (vga.sequencer(seq::kClockingMode) & seq::clocking_mode::kScreenOff)) {
    fill(0u);
    return;
  }
  if (!vga.screen_enabled()) {
    fill(overscan);
    return;
  }

  const TextGeometry geometry = ReadTextGeometry(vga);
  CellLook look;
  look.font = vga.font().data();
  look.glyph_stride = 32;
  look.nine_dot = geometry.nine_dot;
  look.line_graphics = (ar[attr::kModeControl] & attr::mode_control::kLineGraphics) != 0;
  look.blink_enabled = vga.blink_enabled();
  look.blink_on_phase = frame_counter % kCharBlinkPeriodFrames < kCharBlinkPeriodFrames / 2;
  look.colours = TextColours(vga);
  const AttributeColours table = MakeAttributeColours(look);

  const int cell_width = look.nine_dot ? 9 : 8;
  const int columns = geometry.columns;
  const int width = std::min(columns * cell_width, Frame::kWidth);
  const Cursor cursor = FrameCursor(crtc, frame_counter);

  std::array<uint8_t, 2 * (kMaxColumns + 1)> wrapped_cells;
  // The cells of the row being drawn, decoded once for all its scan lines.
  std::array<DecodedCell, kMaxColumns + 1> decoded;
  uint32_t decoded_address = kTextWindowCells;  // none yet
  int decoded_count = 0;
  std::array<uint32_t, 9> edge;
  TextWalk walk(geometry);
  while (walk.y() < first_line) walk.Step();
  while (walk.y() < end_line) {
    // A run of display lines that show the same cells at consecutive scan lines with the same
    // panning (a text row, or the part of it between the frame's edges and the split) is drawn
    // cell by cell down all its lines.
    const TextLine at = walk.line();
    const int run_first = walk.y();
    int lines = 1;
    for (walk.Step(); walk.y() < end_line; walk.Step()) {
      const TextLine& next = walk.line();
      if (next.address != at.address || next.pan_shift != at.pan_shift ||
          next.row_scan != at.row_scan + lines) {
        break;
      }
      ++lines;
    }
    const int shift = at.pan_shift;
    uint32_t* target = pixels + static_cast<size_t>(run_first - first_line) * stride;
    const int count =
        std::min(columns + (shift ? 1 : 0), (shift + width + cell_width - 1) / cell_width);
    if (at.address != decoded_address || count > decoded_count) {
      // The cells of a line may run past the end of the window and continue at its start.
      const size_t offset = 2 * static_cast<size_t>(at.address);
      const uint8_t* cells = text.data() + offset;
      if (offset + 2 * static_cast<size_t>(count) > kTextWindowBytes) {
        CopyCells(text, at.address, count, wrapped_cells.data());
        cells = wrapped_cells.data();
      }
      DecodeCells(cells, count, look, table, decoded.data());
      decoded_address = at.address;
      decoded_count = count;
    }
    // A line that the panning shifts starts inside its first cell and may end inside its
    // last: those two are drawn aside and their visible pixels copied, every other cell
    // straight into the target. Cells [whole_first, whole_end) lie wholly inside the line's
    // `width` pixels.
    const int whole_first = shift ? 1 : 0;
    const int whole_end = std::max(whole_first, std::min(count, (width + shift) / cell_width));
    DrawColumns(decoded.data() + whole_first, whole_end - whole_first, at.row_scan, lines,
                look.nine_dot, target + whole_first * cell_width - shift, stride);
    for (int line = 0; line < lines; ++line, target += stride) {
      const int row_scan = at.row_scan + line;
      const auto draw_edge = [&](int cell) {
        const DecodedCell& edge_cell = decoded[static_cast<size_t>(cell)];
        const uint8_t bits = edge_cell.glyph[row_scan];
        StoreEight(edge_cell.background, edge_cell.flip, kLaneMasks[bits].lane, edge.data());
        edge[8] = edge_cell.background ^ (edge_cell.ninth_flip & kLaneMasks[bits].lane[7]);
        const int x = cell * cell_width - shift;
        const int from = std::max(0, -x);
        const int to = std::min(cell_width, width - x);
        if (from < to) std::copy(edge.data() + from, edge.data() + to, target + x + from);
      };
      if (whole_first > 0) draw_edge(0);
      for (int cell = whole_end; cell < count; ++cell) draw_edge(cell);
      if (cursor.shown && row_scan >= cursor.first_line && row_scan <= cursor.last_line) {
        const uint32_t column = (cursor.address + kTextWindowCells - at.address) % kTextWindowCells;
        if (column < static_cast<uint32_t>(count)) {
          const uint8_t attribute = text[(2 * cursor.address + 1) % kTextWindowBytes];
          const int x = static_cast<int>(column) * cell_width - shift;
          std::fill(target + std::max(x, 0), target + std::min(x + 8, width),
                    look.colours[attribute & 0x0F]);
        }
      }
      std::fill(target + width, target + Frame::kWidth, overscan);
    }
  }
}

}  // namespace emag::pc
