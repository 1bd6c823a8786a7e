// How a frame flows. The adapter's state decides first whether there is a text picture at all:
// a graphics mode shows black, and a cleared palette-address-source bit (the attribute
// controller is being programmed) shows the overscan colour. Otherwise the 16 attribute colours
// are worked out once, through colour plane enable, the palette registers, colour select and
// the DAC, and from them the foreground and background of all 256 attributes with the blink
// phase applied. Then the 400 display lines are drawn one after another as the CRT controller
// walks memory (text_walk.h: start address, preset row scan, maximum scan line, offset, line
// compare). Each line draws its cells (one more when the pel panning shifts the picture left,
// so that part of an 81st cell shows), lays the cursor over its cell, and lands in the frame
// from the panned pixel on.
//
// A cell's scan line is one glyph byte and one attribute. A precomputed table turns the glyph
// byte into eight lane masks, and the pixels are background ^ ((foreground ^ background) &
// mask), four pixels to a vector operation, so no pixel is decided one at a time.
#include "src/pc/scanout.h"

#include <algorithm>
#include <cstring>

#include "src/pc/text_walk.h"

namespace emag::pc {

namespace {

constexpr int kMaxColumns = 256;  // CR01 + 1

using U32x4 = uint32_t __attribute__((vector_size(16)));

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
alignas(16) constexpr std::array<LaneMasks, 256> kLaneMasks = MakeLaneMasks();

struct AttributeColours {
  std::array<uint32_t, 256> foreground;
  std::array<uint32_t, 256> background;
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
    table.foreground[attribute] = foreground;
    table.background[attribute] = background;
  }
  return table;
}

// One scan line of `count` consecutive cells; `glyph_rows` points at scan line s of glyph 0.
template <bool kNineDot>
void DrawCellLine(const uint8_t* cells, int count, const uint8_t* glyph_rows, int glyph_stride,
                  bool line_graphics, const AttributeColours& table, uint32_t* out) {
  for (int i = 0; i < count; ++i) {
    const uint8_t character = cells[2 * i];
    const uint8_t attribute = cells[2 * i + 1];
    const uint8_t bits = glyph_rows[character * glyph_stride];
    const uint32_t foreground = table.foreground[attribute];
    const uint32_t background = table.background[attribute];
    const U32x4 base = {background, background, background, background};
    const uint32_t diff = foreground ^ background;
    const U32x4 flip = {diff, diff, diff, diff};
    U32x4 left;
    U32x4 right;
    std::memcpy(&left, &kLaneMasks[bits].lane[0], sizeof left);
    std::memcpy(&right, &kLaneMasks[bits].lane[4], sizeof right);
    left = base ^ (flip & left);
    right = base ^ (flip & right);
    std::memcpy(out, &left, sizeof left);
    std::memcpy(out + 4, &right, sizeof right);
    if constexpr (kNineDot) {
      // The 9th column is background, except that the line-drawing characters continue their
      // 8th column into it so that boxes join up.
      const bool extend = line_graphics && character >= 0xC0 && character <= 0xDF;
      out[8] = extend && (bits & 0x01) ? foreground : background;
      out += 9;
    } else {
      out += 8;
    }
  }
}

void DrawLine(const uint8_t* cells, int count, int row_scan, const CellLook& look,
              const AttributeColours& table, uint32_t* out) {
  const uint8_t* glyph_rows = look.font + row_scan;
  if (look.nine_dot) {
    DrawCellLine<true>(cells, count, glyph_rows, look.glyph_stride, look.line_graphics, table, out);
  } else {
    DrawCellLine<false>(cells, count, glyph_rows, look.glyph_stride, look.line_graphics, table,
                        out);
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
  for (int row = 0; row < rows; ++row) {
    const uint8_t* row_cells = cells + static_cast<size_t>(row) * columns * 2;
    for (int scan = 0; scan < char_height; ++scan) {
      DrawLine(row_cells, columns, scan, look, table, out);
      out += out_stride;
    }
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

  std::array<uint32_t, (kMaxColumns + 1) * 9> line_buffer;
  TextWalk walk(geometry);
  while (walk.y() < first_line) walk.Step();
  for (; walk.y() < end_line; walk.Step()) {
    const TextLine& at = walk.line();
    const int shift = at.pan_shift;
    uint32_t* target = pixels + static_cast<size_t>(walk.y() - first_line) * stride;
    const int count =
        std::min(columns + (shift ? 1 : 0), (shift + width + cell_width - 1) / cell_width);
    uint32_t* line =
        shift == 0 && count * cell_width <= Frame::kWidth ? target : line_buffer.data();
    ForEachCellRun(at.address, count, [&](size_t offset, int first, int n) {
      DrawLine(text.data() + offset, n, at.row_scan, look, table, line + first * cell_width);
    });
    if (cursor.shown && at.row_scan >= cursor.first_line && at.row_scan <= cursor.last_line) {
      const uint32_t column = (cursor.address + kTextWindowCells - at.address) % kTextWindowCells;
      if (column < static_cast<uint32_t>(count)) {
        const uint8_t attribute = text[(2 * cursor.address + 1) % kTextWindowBytes];
        std::fill_n(line + column * cell_width, 8, look.colours[attribute & 0x0F]);
      }
    }
    if (line != target) std::copy_n(line + shift, width, target);
    std::fill(target + width, target + Frame::kWidth, overscan);
  }
}

}  // namespace emag::pc
