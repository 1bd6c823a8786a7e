// SAUCE records and comment blocks at the end of a file, and the encoder on what was read.
#include <cstddef>
#include <cstdint>

#include "src/art/sauce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const emag::dat::SauceSplit split = emag::dat::ReadSauce(data, size);
  if (split.content_size > size) __builtin_trap();
  if (split.sauce) {
    const std::vector<uint8_t> again = emag::dat::EncodeSauce(*split.sauce);
    const emag::dat::SauceSplit reread = emag::dat::ReadSauce(again.data(), again.size());
    if (!reread.sauce || reread.sauce->title != split.sauce->title) __builtin_trap();
  }
  return 0;
}
