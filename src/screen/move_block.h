// MoveBlock: a block copy between host memory and the colour text window, and within either.
#pragma once

#include <cstdint>

#include "src/pc/memory.h"

namespace emag::screen {

// Where a block starts: a host buffer, or an offset in the text window at B800h.
struct BlockAddress {
  static BlockAddress Host(uint8_t* pointer) { return {pointer, 0}; }
  static BlockAddress Text(uint16_t offset) { return {nullptr, offset}; }
  bool in_text() const { return host == nullptr; }

  uint8_t* host = nullptr;   // nullptr: the text window
  uint16_t text_offset = 0;  // offsets wrap at 16 bits
};

// Copies `count` bytes from `source` to `dest`; overlapping regions are copied correctly in
// both directions (from the end when the source lies below the destination). Writes into the
// text window go through `memory`, so nothing lands past its 32 KB; reads past it give FFh.
void MoveBlock(pc::Memory& memory, BlockAddress source, BlockAddress dest, uint16_t count);

}  // namespace emag::screen
