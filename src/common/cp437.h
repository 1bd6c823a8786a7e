// Code page 437, the character set of the PC's text modes and of its BIOS font, as Unicode:
// the graphic forms the screen shows, so 01h is a smiling face and B0h a light shade, not
// control characters.
#pragma once

#include <cstdint>

namespace emag::common {

// 00h maps to U+0000 (shown blank) and FFh to U+00A0 (no-break space).
char32_t Cp437ToUnicode(uint8_t code);

}  // namespace emag::common
