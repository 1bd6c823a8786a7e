// The copy moves 16-bit words with at most one single byte, as the block copy that put whole
// text screens into video memory did. Word for word, the direction rule alone makes an
// overlapping copy come out as if through a separate buffer: a word is read whole before it
// is written.
#include "src/screen/move_block.h"

#include <cstring>
#include <functional>

namespace emag::screen {
namespace {

uint8_t ReadByte(const pc::Memory& memory, BlockAddress at, uint16_t i) {
  if (!at.in_text()) return at.host[i];
  return memory.Read8(pc::kTextSegment, static_cast<uint16_t>(at.text_offset + i));
}

void WriteByte(pc::Memory& memory, BlockAddress at, uint16_t i, uint8_t value) {
  if (!at.in_text()) {
    at.host[i] = value;
    return;
  }
  memory.Write8(pc::kTextSegment, static_cast<uint16_t>(at.text_offset + i), value);
}

void CopyWord(pc::Memory& memory, BlockAddress source, BlockAddress dest, uint16_t i) {
  const uint8_t low = ReadByte(memory, source, i);
  const uint8_t high = ReadByte(memory, source, static_cast<uint16_t>(i + 1));
  WriteByte(memory, dest, i, low);
  WriteByte(memory, dest, static_cast<uint16_t>(i + 1), high);
}

// Whether the source lies below the destination, which makes the copy run from the end.
// Blocks in different memories cannot overlap, so either direction serves them.
bool SourceBelowDest(BlockAddress source, BlockAddress dest) {
  if (source.in_text() != dest.in_text()) return false;
  if (source.in_text()) return source.text_offset < dest.text_offset;
  return std::less<const uint8_t*>()(source.host, dest.host);
}

}  // namespace

void MoveBlock(pc::Memory& memory, BlockAddress source, BlockAddress dest, uint16_t count) {
  if (count == 0) return;
  if (!source.in_text() && !dest.in_text()) {
    std::memmove(dest.host, source.host, count);
    return;
  }
  if (!source.in_text()) {
    // The viewer's copy of article rows into page 1: straight in, clipped to the window.
    memory.CopyToText(dest.text_offset, source.host, count);
    return;
  }
  const bool odd = (count & 1) != 0;
  if (SourceBelowDest(source, dest)) {
    if (odd) WriteByte(memory, dest, count - 1, ReadByte(memory, source, count - 1));
    for (auto i = static_cast<int32_t>((count & ~1u)) - 2; i >= 0; i -= 2) {
      CopyWord(memory, source, dest, static_cast<uint16_t>(i));
    }
    return;
  }
  uint16_t i = 0;
  if (odd) {
    WriteByte(memory, dest, 0, ReadByte(memory, source, 0));
    i = 1;
  }
  for (; i < count; i = static_cast<uint16_t>(i + 2)) CopyWord(memory, source, dest, i);
}

}  // namespace emag::screen
