// XBin pictures, plain and compressed; the first byte picks the crop option.
#include <cstddef>
#include <cstdint>

#include "src/art/xbin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  emag::dat::ImportOptions options;
  options.crop = (data[0] & 1) != 0;
  emag::dat::Art art;
  emag::dat::ArtError error;
  if (emag::dat::ParseXBin(data + 1, size - 1, options, art, error)) {
    if (art.cells.size() % emag::dat::kRowBytes != 0) __builtin_trap();
  }
  return 0;
}
