// FNV-1a, 64 bits: the hash a collection's site names its contents by. A change to an issue's
// files changes its hash, and a change to a shard's issues changes the name of its folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace emag::dat {

class ContentHash {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001B3ull;
  }
  // The text and a NUL after it, so that ("ab", "c") and ("a", "bc") differ.
  void Add(const std::string& text) {
    Add(text.data(), text.size());
    Add("\0", 1);
  }
  uint64_t value() const { return value_; }
  std::string Hex() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value_));
    return hex;
  }

 private:
  uint64_t value_ = 0xCBF29CE484222325ull;
};

}  // namespace emag::dat
