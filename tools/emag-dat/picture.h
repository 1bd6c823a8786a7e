// What the contact sheet and the site do with pictures: scale a screen down smoothly, and put
// pictures, frames and text together on a canvas.
#pragma once

#include <cstdint>
#include <string_view>

#include "src/common/png/png_file.h"

namespace emag::dat {

using common::Image;

// `source` scaled to `width` x `height` by averaging the area of the source that each
// destination pixel covers, in linear light, so that shades and half blocks give the
// brightness they show from afar.
Image ScaleSmooth(const Image& source, int width, int height);

// A canvas of `width` x `height` pixels of one colour.
Image Canvas(int width, int height, uint32_t rgb);

// `picture` with its top left corner at (x, y) of `canvas`; what falls outside is cut off.
void Paste(Image& canvas, const Image& picture, int x, int y);

// A rectangle's one-pixel outline.
void Outline(Image& canvas, int x, int y, int width, int height, uint32_t rgb);

// One line of code page 437 text with pipe codes, written as the reader's WritePipe writes it
// (from light grey on black), drawn in the VGA font in 9-dot cells from (x, y), at most
// `columns` cells.
void DrawPipeText(Image& canvas, int x, int y, std::string_view text, int columns);

}  // namespace emag::dat
