// Text cells as HTML that keeps them text: the characters as selectable UTF-8 (the same text
// `emag-dat text` writes), the 16 colours as CSS classes, and the grid kept without a web
// font. The style sheet that goes with it is CellStyles().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace emag::dat {

// The CSS for the classes the HTML uses: f0-f15 the foreground, b0-b15 the background, k a
// character that blinks (16 frames on, 16 off, as the VGA does at 70 Hz), and every
// character outside ASCII held to one cell's width, whatever font draws it.
std::string CellStyles();

// `text` with &, < and > escaped, and " for attribute values.
std::string EscapeHtml(std::string_view text);

// `rows` rows of 80 cells, each row's text and then a line break, for the inside of a <pre>.
// With `bright_backgrounds` attribute bit 7 is the background's intensity, else it blinks.
// Blanks at the end of a row take no text; those on a coloured background are drawn as empty
// boxes of their width.
std::string CellsHtml(const uint8_t* cells, int rows, bool bright_backgrounds);

// The first `columns` cells of one row the same way, without the line break: a title.
std::string CellRunHtml(const uint8_t* cells, int columns, bool bright_backgrounds);

}  // namespace emag::dat
