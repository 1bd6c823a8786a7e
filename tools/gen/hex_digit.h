// Hexadecimal digits in the generators' drawings, either case.
#pragma once

namespace emag::gen {

// The digit's value, or -1 when `c` is no hexadecimal digit.
inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace emag::gen
