// Fixed-width shaping of short strings for screen fields: menu titles, drop-down rows and the
// viewer's percentage.
//
// A short string holds at most 255 characters. Every character counts towards a length, pipe
// codes included: these helpers know nothing of pipe codes, so a field holding pipe codes is
// padded by its stored length, not by the cells it takes on screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace emag::data {

// Exactly `width` characters: `s` followed by `fill` characters, or the first `width`
// characters of `s` when it is longer.
std::string PadRight(std::string_view s, uint8_t width, char fill);
// Exactly `width` characters: `fill` characters followed by `s`, or the first `width`
// characters of `s` when it is longer (the start of `s` is kept, not its end).
std::string PadLeft(std::string_view s, uint8_t width, char fill);
// The decimal text of `n`: no leading zeros, "-" in front of a negative value.
std::string IntToStr(int32_t n);

}  // namespace emag::data
