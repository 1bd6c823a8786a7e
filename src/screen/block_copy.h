// Copying part of a record block into the text window, as the intro, the exit screen, the
// interface screens and the viewer do.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/pc/memory.h"
#include "src/pc/run_time.h"

namespace emag::screen {

// Copies `count` bytes of `block` from byte `from` on to text window offset `dest`. The part of
// the copy that lies past the end of the block is written as zero bytes, and nothing is written
// past the 32 KB window, so a payload longer than the screen or shorter than the copy never
// reads or writes out of bounds (and an offset never wraps round to the top of the window).
void CopyBlockToText(pc::Memory& memory, pc::HeapBlock& block, size_t from, size_t count,
                     uint16_t dest);

}  // namespace emag::screen
