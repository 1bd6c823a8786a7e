// The key words of the keys the program acts on, as the BIOS keyboard read (int 16h AH=10h)
// returns them: scan code high, character low.
#pragma once

#include <cstdint>

namespace emag::screen {

inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyF2 = 0x3C00;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyPgUp = 0x4900;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyPgDn = 0x5100;

}  // namespace emag::screen
