// ANSI art: code page 437 text with the escape sequences of DOS's ANSI.SYS and of the art
// editors that followed it, drawn onto an 80-column canvas that grows downward.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/art/art.h"

namespace emag::dat {

// Draws `size` bytes of ANSI art. A SAUCE record at the end gives the width and the iCE flag;
// the drawing stops at the 1Ah end-of-file byte. The picture is as tall as its lowest drawn
// row. Fails on art wider than 80 columns unless `options.crop`, and on art taller than
// kMaxRows rows.
bool ParseAnsi(const uint8_t* data, size_t size, const ImportOptions& options, Art& art,
               ArtError& error);

}  // namespace emag::dat
