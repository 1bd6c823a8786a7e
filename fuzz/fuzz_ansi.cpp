// ANSI art; the first byte picks the iCE and crop options.
#include <cstddef>
#include <cstdint>

#include "src/art/ansi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  emag::dat::ImportOptions options;
  options.ice = (data[0] & 1) != 0;
  options.crop = (data[0] & 2) != 0;
  emag::dat::Art art;
  emag::dat::ArtError error;
  if (emag::dat::ParseAnsi(data + 1, size - 1, options, art, error)) {
    if (art.cells.size() % emag::dat::kRowBytes != 0) __builtin_trap();
    if (art.rows() > emag::dat::kMaxRows) __builtin_trap();
  }
  return 0;
}
