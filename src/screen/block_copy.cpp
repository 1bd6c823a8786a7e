#include "src/screen/block_copy.h"

#include <algorithm>

#include "src/screen/move_block.h"

namespace emag::screen {

void CopyBlockToText(pc::Memory& memory, pc::HeapBlock& block, size_t from, size_t count,
                     uint16_t dest) {
  const size_t room = dest < pc::kTextWindowBytes ? pc::kTextWindowBytes - dest : 0;
  const size_t written = std::min(count, room);
  const size_t held = from < block.size() ? block.size() - from : 0;
  const size_t copied = std::min(written, held);
  if (copied > 0) {
    screen::MoveBlock(memory, screen::BlockAddress::Host(block.data() + from),
                      screen::BlockAddress::Text(dest), static_cast<uint16_t>(copied));
  }
  if (written > copied) {
    memory.FillText(static_cast<uint16_t>(dest + copied), 0, written - copied);
  }
}

}  // namespace emag::screen
