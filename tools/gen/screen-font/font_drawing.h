// Reads the text drawing of an 8x16 font of 256 glyphs.
//
// The drawing gives the glyphs in code order, 00h to FFh. Each starts with a header line
// "glyph HH" (two hexadecimal digits, then anything, such as the character's name) and has
// exactly 16 lines of exactly 8 characters, '#' for a set pixel and '.' for a clear one, from
// the top scan line down. Blank lines and lines starting with '#' followed by a space or
// nothing are allowed between glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>

namespace emag::gen {

// Fills `font` (glyph n at byte 16 * n, leftmost pixel in the top bit). On a malformed
// drawing returns false with `error` naming the line and the glyph.
bool ParseFontDrawing(std::istream& in, std::array<uint8_t, 4096>& font, std::string& error);

}  // namespace emag::gen
