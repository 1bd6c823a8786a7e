// Reading cells of the text window back in tests.
#pragma once

#include <cstdint>
#include <string>

#include "src/pc/memory.h"

namespace emag::screen::testing {

inline uint16_t Offset(int column, int row) {
  return static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2);
}
inline uint8_t Char(const pc::Memory& memory, int column, int row) {
  return memory.text()[Offset(column, row)];
}
inline uint8_t Attr(const pc::Memory& memory, int column, int row) {
  return memory.text()[Offset(column, row) + 1];
}
// The characters of `count` cells from (column, row).
inline std::string Text(const pc::Memory& memory, int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text.push_back(static_cast<char>(memory.text()[Offset(column, row) + 2 * i]));
  }
  return text;
}

}  // namespace emag::screen::testing
