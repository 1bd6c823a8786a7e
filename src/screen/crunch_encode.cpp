// The encoder keeps the decoder's attribute state and, before each cell, emits only the codes
// that change what differs: the blink toggle, the background, the foreground. Runs of one cell
// become 19h (spaces) or 1Ah (anything else) where they are shorter than the literal cells.
#include <cstddef>

#include "src/screen/crunch.h"
#include "src/screen/text_layout.h"

namespace emag::screen {
namespace {

constexpr int kMaxRun = 256;
// A 19h run takes 2 bytes and a 1Ah run 3; from these lengths on they beat literals.
constexpr int kMinSpaceRun = 3;
constexpr int kMinCharRun = 4;

void SetAttribute(std::vector<uint8_t>& out, uint8_t& current, uint8_t wanted) {
  if ((current ^ wanted) & 0x80) out.push_back(0x1B);
  if ((current ^ wanted) & 0x70) out.push_back(static_cast<uint8_t>(0x10 + ((wanted >> 4) & 7)));
  if ((current ^ wanted) & 0x0F) out.push_back(static_cast<uint8_t>(wanted & 0x0F));
  current = wanted;
}

}  // namespace

std::vector<uint8_t> EncodeCrunched(const uint8_t* cells, int rows) {
  std::vector<uint8_t> out;
  uint8_t attr = 0x00;
  for (int row = 0; row < rows; ++row) {
    const uint8_t* line = cells + static_cast<ptrdiff_t>(row) * kRowBytes;
    int column = 0;
    while (column < kColumns) {
      const uint8_t ch = line[column * 2];
      const uint8_t cell_attr = line[column * 2 + 1];
      int run = 1;
      while (column + run < kColumns && run < kMaxRun && line[(column + run) * 2] == ch &&
             line[(column + run) * 2 + 1] == cell_attr) {
        ++run;
      }
      SetAttribute(out, attr, cell_attr);
      if (ch == 0x20 && run >= kMinSpaceRun) {
        out.push_back(0x19);
        out.push_back(static_cast<uint8_t>(run - 1));
      } else if (ch < 0x20 || run >= kMinCharRun) {
        // Bytes below 20h are codes in the stream, so such a character goes out as a run.
        out.push_back(0x1A);
        out.push_back(static_cast<uint8_t>(run - 1));
        out.push_back(ch);
      } else {
        out.insert(out.end(), static_cast<size_t>(run), ch);
      }
      column += run;
    }
    out.push_back(0x18);
  }
  return out;
}

}  // namespace emag::screen
