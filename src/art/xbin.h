// XBin ("eXtended BIN"): an 11-byte header ("XBIN", 1Ah, width, height, font height, flags),
// an optional 16-colour palette, an optional font, then the cells, plain or run-length
// compressed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/art/art.h"

namespace emag::dat {

// Reads an XBin picture. The reader has its own font and palette, so an embedded one is
// skipped and noted in `art.notes`. Fails on a bad header, on data that ends before the
// picture does, on art wider than 80 columns unless `options.crop`, and on art taller than
// kMaxRows rows.
bool ParseXBin(const uint8_t* data, size_t size, const ImportOptions& options, Art& art,
               ArtError& error);

}  // namespace emag::dat
