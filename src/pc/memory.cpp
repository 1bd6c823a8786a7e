/*
 * Byte accesses pick the backing array by segment and check the offset against that array's size,
 * and word accesses are built from two of them, so each half is checked by itself. The block
 * operations reach only the text window, in bulk when the whole range fits and byte by byte
 * otherwise.
 */
#include "src/pc/memory.h"

#include <algorithm>

namespace emag::pc {

namespace {
// Whether `count` bytes from `offset` lie inside the text window without wrapping.
bool InWindow(uint16_t offset, size_t count) {
  // The sum is a size_t, so it does not wrap at 64 KB: offset 7FFFh with count 2 gives 8001h and
  // fails.
  return offset + count <= kTextWindowBytes;
}
}  // namespace

uint8_t Memory::Read8(uint16_t segment, uint16_t offset) const {
  if (segment == kTextSegment) return offset < kTextWindowBytes ? text_[offset] : 0xFF;
  if (segment == kBiosDataSegment) return offset < kBiosDataBytes ? bios_data_[offset] : 0xFF;
  return 0xFF;
}

uint16_t Memory::Read16(uint16_t segment, uint16_t offset) const {
  // At text offset 7FFFh the high byte reads as FFh; at FFFFh it comes from offset 0.
  return static_cast<uint16_t>(Read8(segment, offset) |
                               (Read8(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

void Memory::Write8(uint16_t segment, uint16_t offset, uint8_t value) {
  if (segment == kTextSegment) {
    if (offset < kTextWindowBytes) text_[offset] = value;
  } else if (segment == kBiosDataSegment) {
    if (offset < kBiosDataBytes) bios_data_[offset] = value;
  }
}

void Memory::Write16(uint16_t segment, uint16_t offset, uint16_t value) {
  Write8(segment, offset, static_cast<uint8_t>(value));
  Write8(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void Memory::CopyToText(uint16_t offset, const uint8_t* source, size_t count) {
  if (InWindow(offset, count)) {
    std::copy_n(source, count, text_.begin() + offset);
    return;
  }
  // Within one 64 KB segment the offset wraps; only the part inside the window lands.
  for (size_t i = 0; i < count; ++i) {
    // Dropped bytes still use up source: from FFF0h, source[16] is the first to land, at offset 0.
    const auto at = static_cast<uint16_t>(offset + i);
    if (at < kTextWindowBytes) text_[at] = source[i];
  }
}

void Memory::FillText(uint16_t offset, uint8_t value, size_t count) {
  if (InWindow(offset, count)) {
    std::fill_n(text_.begin() + offset, count, value);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const auto at = static_cast<uint16_t>(offset + i);
    if (at < kTextWindowBytes) text_[at] = value;
  }
}

}  // namespace emag::pc
