#include "src/art/colours.h"

#include <cstddef>

namespace emag::dat {

const std::array<uint32_t, 16> kTextColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

uint8_t NearestColour(uint32_t rgb, int count) {
  const auto r = static_cast<long>(rgb >> 16 & 0xFF);
  const auto g = static_cast<long>(rgb >> 8 & 0xFF);
  const auto b = static_cast<long>(rgb & 0xFF);
  uint8_t best = 0;
  long best_distance = -1;
  for (int i = 0; i < count; ++i) {
    const uint32_t c = kTextColours[static_cast<size_t>(i)];
    const long dr = r - static_cast<long>(c >> 16 & 0xFF);
    const long dg = g - static_cast<long>(c >> 8 & 0xFF);
    const long db = b - static_cast<long>(c & 0xFF);
    const long distance = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || distance < best_distance) {
      best = static_cast<uint8_t>(i);
      best_distance = distance;
    }
  }
  return best;
}

uint32_t Xterm256Rgb(int index) {
  if (index < 0 || index > 255) return 0;
  if (index < 16) {
    const uint8_t base = kAnsiToAttribute[static_cast<size_t>(index & 7)];
    return kTextColours[static_cast<size_t>(base + (index & 8))];
  }
  if (index < 232) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return static_cast<uint32_t>(kLevels[i / 36] << 16 | kLevels[i / 6 % 6] << 8 | kLevels[i % 6]);
  }
  const uint32_t grey = static_cast<uint32_t>(8 + 10 * (index - 232));
  return grey << 16 | grey << 8 | grey;
}

}  // namespace emag::dat
