// Crunched screens: a compact stream of characters, colour changes, row breaks and runs that
// expands into text cells, in the form the TheDraw editor exported as crunched data.
//
//   00h-0Fh  foreground nibble          18h      next row (from the row start, not the cursor)
//   10h-17h  background bits 4-6        19h n    n + 1 spaces
//   1Bh      flip the blink bit         1Ah n c  n + 1 copies of c
//   1Ch-1Fh  nothing                    20h-FFh  the character, in the current attribute
//
// The stream has no header and no terminator; its length travels with it.
#pragma once

#include <cstdint>
#include <vector>

#include "src/pc/memory.h"

namespace emag::screen {

// Expands `length` bytes of `source` into the text window from offset `dest` (the first cell
// of the first row). Reads nothing past `length`: a run whose operands would lie beyond it is
// dropped. Cells that fall past the 32 KB window are dropped by `memory`.
void DecodeCrunched(pc::Memory& memory, const uint8_t* source, uint16_t dest, uint16_t length);

// Crunches `rows` rows of 80 cells (character, attribute), 160 bytes a row. Every cell is
// encoded, so the stream decodes to exactly these cells whatever the destination held; each
// row ends with 18h, the last one included. Characters below 20h, which would read as codes,
// go out as runs of one.
std::vector<uint8_t> EncodeCrunched(const uint8_t* cells, int rows);

}  // namespace emag::screen
