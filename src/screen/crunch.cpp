#include "src/screen/crunch.h"

#include "src/screen/text_layout.h"

namespace emag::screen {

void DecodeCrunched(pc::Memory& memory, const uint8_t* source, uint16_t dest, uint16_t length) {
  // A fresh state for every image: black on black until the image sets its colours.
  uint8_t attr = 0x00;
  uint16_t row_start = dest;
  uint16_t at = dest;
  auto store = [&](uint8_t ch, unsigned count) {
    const auto cell = static_cast<uint16_t>(ch | attr << 8);
    for (unsigned i = 0; i < count; ++i) {
      memory.Write16(pc::kTextSegment, at, cell);
      at = static_cast<uint16_t>(at + 2);
    }
  };
  uint16_t i = 0;
  while (i < length) {
    const uint8_t b = source[i++];
    if (b >= 0x20) {
      store(b, 1);
    } else if (b <= 0x0F) {
      attr = static_cast<uint8_t>((attr & 0xF0) | b);
    } else if (b <= 0x17) {
      attr = static_cast<uint8_t>((attr & 0x8F) | (b - 0x10) << 4);
    } else if (b == 0x18) {
      // Measured from the row start: cells that ran past column 80 are written over.
      row_start = static_cast<uint16_t>(row_start + kRowBytes);
      at = row_start;
    } else if (b == 0x19) {
      if (i >= length) return;
      store(0x20, source[i++] + 1u);
    } else if (b == 0x1A) {
      if (length - i < 2) return;
      const unsigned count = source[i] + 1u;
      const uint8_t ch = source[i + 1];
      i = static_cast<uint16_t>(i + 2);
      store(ch, count);
    } else if (b == 0x1B) {
      attr ^= 0x80;
    }
    // 1Ch-1Fh: consumed without effect.
  }
}

}  // namespace emag::screen
