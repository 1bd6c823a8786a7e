// Where two frames differ, as a few rectangles, so that the page redraws only those: the menus'
// pulse recolours the open title and the logo's edges every other frame, a sliver of the screen
// in two places far apart.
#pragma once

#include <cstdint>
#include <vector>

namespace emag::host::web {

// A rectangle of the frame, in pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The rectangles that hold every pixel in which two frames of `width` x `height` differ: the
// frame is cut into bands of `band_lines` lines, each band's changes are bounded by one
// rectangle, and neighbouring bands are joined where the joined rectangle is not much larger
// than the two. None when the frames are the same.
std::vector<PixelRect> ChangedRects(const uint32_t* before, const uint32_t* after, int width,
                                    int height, int band_lines);

}  // namespace emag::host::web
