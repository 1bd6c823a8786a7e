// Scan-out: the picture a VGA in text mode sends to the monitor, as a 720x400 frame.
//
// It is a pure function of the text window, the register file (with the start address, preset
// row scan and pel panning as the adapter latched them), the DAC, the font in character
// generator block 0 and the frame counter, which gives the blink phases. See scanout.cpp for
// how a frame flows.
#pragma once

#include <cstdint>
#include <vector>

#include "src/pc/memory.h"
#include "src/pc/vga.h"

namespace pc {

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
constexpr uint8_t Widen6To8(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

void RenderFrame(const VgaAdapter& vga, const std::array<uint8_t, kTextWindowBytes>& text,
                 uint64_t frame_counter, Frame& out);

}  // namespace pc
