// How the program lays out the colour text window: rows of 80 cells, two bytes a cell
// (character, then attribute), one screen of 25 rows, and 200 rows in use.
#pragma once

#include <cstdint>

namespace emag::screen {

inline constexpr uint16_t kColumns = 80;
inline constexpr uint16_t kRowBytes = kColumns * 2;
inline constexpr uint16_t kScreenBytes = 25 * kRowBytes;
// The program clears and fills the first 200 rows, eight screens, as a whole; the display
// start decides which of them show. The rest of the 32 KB window is never written on purpose.
inline constexpr uint16_t kScreenMemoryBytes = 200 * kRowBytes;

}  // namespace emag::screen
