// The program's own 8x16 font: 256 glyphs of 16 bytes, one byte per scan line from the top,
// the most significant bit leftmost. Letters and digits are squared and notched.
#pragma once

#include <array>
#include <cstdint>

namespace emag::screen {

extern const std::array<uint8_t, 4096> ScreenFont;

}  // namespace emag::screen
