// How a GIF shows one picture for a time: in delays of whole hundredths of a second, each of at
// most 65535 (the field's size) and at least 2 (browsers play a delay of 1 as 10).
#pragma once

#include <cstdint>
#include <vector>

namespace emag::host::recording {

inline constexpr int kGifMinDelay = 2;
inline constexpr int kGifMaxDelay = 65535;

// The delays, first to last, that add up to `hundredths` (at least kGifMinDelay): the first one
// of the picture itself, the others of pictures that change nothing. Every part but the last
// is as long as it can be while what is left stays at least kGifMinDelay.
inline std::vector<int> GifDelays(int64_t hundredths) {
  std::vector<int> delays;
  int64_t left = hundredths < kGifMinDelay ? kGifMinDelay : hundredths;
  while (left > kGifMaxDelay) {
    const int64_t part = left - kGifMinDelay < kGifMaxDelay ? left - kGifMinDelay : kGifMaxDelay;
    delays.push_back(static_cast<int>(part));
    left -= part;
  }
  delays.push_back(static_cast<int>(left));
  return delays;
}

}  // namespace emag::host::recording
