// Crunched screens through the reader's decoder; whatever they decode to must crunch again
// into a stream that decodes to the same cells.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/pc/memory.h"
#include "src/screen/crunch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFF) return 0;
  emag::pc::Memory memory;
  emag::screen::DecodeCrunched(memory, data, 0, static_cast<uint16_t>(size));

  constexpr int kRows = 25;
  const std::vector<uint8_t> cells(memory.text().begin(), memory.text().begin() + kRows * 160);
  const std::vector<uint8_t> stream = emag::screen::EncodeCrunched(cells.data(), kRows);
  emag::pc::Memory again;
  again.FillText(0, 0xFF, emag::pc::kTextWindowBytes);
  emag::screen::DecodeCrunched(again, stream.data(), 0, static_cast<uint16_t>(stream.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    if (again.text()[i] != cells[i]) __builtin_trap();
  }
  return 0;
}
