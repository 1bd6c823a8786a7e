// The program's own 8x16 font: 256 glyphs of 16 bytes, one byte per scan line from the top,
// the most significant bit leftmost. Letters and digits are squared and notched.
#pragma once

#include <array>
#include <cstdint>

#include "src/pc/platform.h"

namespace emag::screen {

extern const std::array<uint8_t, 4096> ScreenFont;

// Loads ScreenFont into character generator block 0 through the BIOS, which shows it at once:
// after every mode set, since that brings back the BIOS's own font.
void InstallScreenFont(pc::Platform& platform);

}  // namespace emag::screen
