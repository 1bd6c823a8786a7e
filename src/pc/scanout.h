// Scan-out: the picture a VGA in text mode sends to the monitor, as a 720x400 frame.
//
// It is a pure function of the text window, the register file (with the start address, preset
// row scan and pel panning as the adapter latched them), the DAC, the font in character
// generator block 0 and the frame counter, which gives the blink phases. See scanout.cpp for
// how a frame flows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "src/pc/memory.h"
#include "src/pc/vga.h"

namespace emag::pc {

// Pixels are 0x00RRGGBB, row after row from the top left.
struct Frame {
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 400;
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kWidth * kHeight, 0);
};

// Character blink: 16 frames on, 16 off. Cursor blink: 8 frames on, 8 off.
inline constexpr uint64_t kCharBlinkPeriodFrames = 32;
inline constexpr uint64_t kCursorBlinkPeriodFrames = 16;

// 6-bit DAC value to 8 bits: 2Ah -> AAh, 15h -> 55h, 3Fh -> FFh.
constexpr uint8_t Widen6To8(uint8_t v) {
  return static_cast<uint8_t>((v * 255 + 31) / 63);
}

void RenderFrame(const VgaAdapter& vga, const std::array<uint8_t, kTextWindowBytes>& text,
                 uint64_t frame_counter, Frame& out);
// The same frame into a caller's buffer of 400 rows, `stride` pixels apart (at least 720), such
// as a window's locked texture, so the frame needs no copy of its own.
void RenderFrame(const VgaAdapter& vga, const std::array<uint8_t, kTextWindowBytes>& text,
                 uint64_t frame_counter, uint32_t* pixels, size_t stride);
// Display lines [first_line, end_line) of the same frame only, `pixels` being where line
// first_line goes: a host that knows which lines changed draws only those.
void RenderLines(const VgaAdapter& vga, const std::array<uint8_t, kTextWindowBytes>& text,
                 uint64_t frame_counter, int first_line, int end_line, uint32_t* pixels,
                 size_t stride);

// What text cells look like: the font, the cell shape, the 16 colours and the blink state.
struct CellLook {
  // Scan line s of glyph n is font[n * glyph_stride + s], the leftmost pixel in the top bit.
  const uint8_t* font = nullptr;
  int glyph_stride = 32;
  bool nine_dot = true;        // 9 pixels a cell, else 8
  bool line_graphics = true;   // in 9-dot cells, C0h-DFh repeat their 8th column in the 9th
  bool blink_enabled = true;   // attribute bit 7 blinks; else it is the background's intensity
  bool blink_on_phase = true;  // characters that blink are shown
  std::array<uint32_t, 16> colours{};  // 0x00RRGGBB for each 4-bit colour of an attribute
};

// The 16 attribute colours as the adapter shows them now: colour plane enable, attribute
// palette, colour select and the DAC, widened to 8 bits.
std::array<uint32_t, 16> TextColours(const VgaAdapter& vga);

// Draws `rows` rows of `columns` cells (character, attribute; row after row) with
// `char_height` scan lines each, the top left cell at `out`; `out_stride` is in pixels. The
// scan-out draws every frame with the same code.
void RenderCells(const uint8_t* cells, int columns, int rows, int char_height, const CellLook& look,
                 uint32_t* out, int out_stride);

}  // namespace emag::pc
