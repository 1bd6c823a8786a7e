#include "src/data/strings.h"

namespace emag::data {

std::string PadRight(std::string_view s, uint8_t width, char fill) {
  std::string result(s.substr(0, width));
  result.resize(width, fill);
  return result;
}

std::string PadLeft(std::string_view s, uint8_t width, char fill) {
  const std::string_view kept = s.substr(0, width);
  std::string result(width - kept.size(), fill);
  result.append(kept);
  return result;
}

std::string IntToStr(int32_t n) {
  // Works on the magnitude as unsigned, so the most negative value has its digits too.
  uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  char digits[11];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::string result = n < 0 ? "-" : "";
  while (count > 0) result.push_back(digits[--count]);
  return result;
}

}  // namespace emag::data
