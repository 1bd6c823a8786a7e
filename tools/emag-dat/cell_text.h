// Rows of text cells as UTF-8 text, for `text`, `grep` and the site's pages: each code page 437
// character as the Unicode character the screen shows for it, one row a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "src/art/art.h"

namespace emag::dat {

// A character that shows nothing on its own: the space, NUL and FFh. The reader's art uses
// all three as blanks, so text out writes each of them as a space.
inline bool IsBlankChar(uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// The UTF-8 form of one code page 437 character as text out writes it: the screen's glyph
// (01h a smiling face, B0h a light shade), with the blanks as spaces.
std::string_view CellUtf8(uint8_t ch);

// The 80 cells of `row` without the blanks at its end, as UTF-8.
std::string RowText(const uint8_t* row);
// The same, appended to `out`.
void AppendRowText(const uint8_t* row, std::string& out);

// The same with the colours as ANSI SGR codes (bright colours as 90-97 and 100-107), every
// row starting from the terminal's default colours and returning to them. A blank at the end
// of the row is dropped only where its background is black. With `bright_backgrounds`
// attribute bit 7 is the background's intensity, else it makes the character blink (SGR 5).
std::string RowAnsi(const uint8_t* row, bool bright_backgrounds);

// The number of cells of `row` up to its last one that is not a blank.
int RowTextEnd(const uint8_t* row);

}  // namespace emag::dat
