// The 8x16 font of the emulated VGA BIOS: 256 glyphs of 16 bytes, one byte a scan line from the
// top, the most significant bit the leftmost pixel. Rasterised at build time from the IBM VGA
// font of Debian's fonts-pc package (Px_IBM_VGA8.ttf, CC BY-SA 4.0).
#pragma once

#include <array>
#include <cstdint>

namespace emag::pc {

extern const std::array<uint8_t, 256 * 16> kVgaFont8x16;

}  // namespace emag::pc
