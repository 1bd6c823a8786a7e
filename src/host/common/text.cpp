/*
 * Builds the number digit by digit, "407" going 4, 40, 407; a sign, a space or empty input gives
 * nullopt.
 */
#include "src/host/common/text.h"

namespace emag::host {

std::optional<uint64_t> ParseDecimal(std::string_view digits) {
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

}  // namespace emag::host
