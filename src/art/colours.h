// The sixteen text colours and the ways outside art names them.
//
// ANSI numbers its eight base colours red-first (30 black, 31 red, 32 green, 33 yellow, 34
// blue, ...), the PC's attribute byte blue-first (bit 0 blue, bit 1 green, bit 2 red), so
// ANSI colour 1 is attribute colour 4 and ANSI 4 is attribute 1.
#pragma once

#include <array>
#include <cstdint>

namespace emag::dat {

inline constexpr std::array<uint8_t, 8> kAnsiToAttribute = {0, 4, 2, 6, 1, 5, 3, 7};

// The mode 3 palette widened to 8 bits a channel, 0x00RRGGBB. Colour 6 is brown (AA5500h),
// not dark yellow: the adapter's DAC entry 20 halves its green.
extern const std::array<uint32_t, 16> kTextColours;

// The attribute colour nearest to `rgb` (0x00RRGGBB), searching colours 0 to `count` - 1.
uint8_t NearestColour(uint32_t rgb, int count);

// An xterm 256-colour index as 0x00RRGGBB: 0-15 the sixteen ANSI colours, 16-231 a 6x6x6
// cube, 232-255 a grey ramp.
uint32_t Xterm256Rgb(int index);

}  // namespace emag::dat
