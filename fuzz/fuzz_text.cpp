// Text in UTF-8 or code page 437; the first byte picks the crop, wrap and pipe code options.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/art/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  emag::dat::ImportOptions options;
  options.crop = (data[0] & 1) != 0;
  options.wrap = (data[0] & 2) != 0;
  options.pipe_codes = (data[0] & 4) != 0;
  emag::dat::Art art;
  emag::dat::ArtError error;
  emag::dat::ImportText(data + 1, size - 1, options, art, error);
  emag::dat::ToCp437(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
