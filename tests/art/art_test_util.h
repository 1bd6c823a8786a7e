// Small helpers for building art fixtures in memory and reading cells back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/art/art.h"

namespace emag::dat::testing {

inline std::vector<uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

inline uint8_t CharAt(const Art& art, int row, int column) {
  return art.cells[static_cast<size_t>(row) * kRowBytes + static_cast<size_t>(column) * 2];
}
inline uint8_t AttrAt(const Art& art, int row, int column) {
  return art.cells[static_cast<size_t>(row) * kRowBytes + static_cast<size_t>(column) * 2 + 1];
}

// A deterministic pseudo-random sequence for screens of random cells.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  uint8_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<uint8_t>(state_ >> 24);
  }

 private:
  uint32_t state_;
};

}  // namespace emag::dat::testing
