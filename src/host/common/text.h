// Text helpers of the command line and the key scripts, which are ASCII whatever the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace emag::host {

// A count written as decimal digits only, at most 18 of them so that it cannot overflow.
std::optional<uint64_t> ParseDecimal(std::string_view digits);

}  // namespace emag::host
