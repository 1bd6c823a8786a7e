// BIN: raw screen memory, a character byte and an attribute byte a cell, row after row, with
// no header; the reader's own payloads are in this form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/art/art.h"

namespace emag::dat {

// Reads a BIN picture. A SAUCE record of the binary-text kind gives the width as half of its
// file type, and the iCE flag; without one the picture is 80 columns. Fails on any other
// width unless `options.crop`, and on art taller than kMaxRows rows.
bool ParseBin(const uint8_t* data, size_t size, const ImportOptions& options, Art& art,
              ArtError& error);

}  // namespace emag::dat
