#include "src/host/web/changed_rects.h"

#include <algorithm>

namespace emag::host::web {
namespace {

// Two rectangles are joined when the joined one has at most this much more area than the two
// together: a drawing call costs about as much as this many pixels.
constexpr int kJoinSlackPixels = 4096;

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return {left, top, right - left, bottom - top};
}

int Area(const PixelRect& r) {
  return r.width * r.height;
}

}  // namespace

std::vector<PixelRect> ChangedRects(const uint32_t* before, const uint32_t* after, int width,
                                    int height, int band_lines) {
  std::vector<PixelRect> rects;
  for (int band = 0; band < height; band += band_lines) {
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = band; y < std::min(height, band + band_lines); ++y) {
      const uint32_t* b = before + static_cast<size_t>(y) * width;
      const uint32_t* a = after + static_cast<size_t>(y) * width;
      if (std::equal(a, a + width, b)) continue;
      if (top < 0) top = y;
      bottom = y;
      for (int x = 0; x < left; ++x) {
        if (a[x] != b[x]) {
          left = x;
          break;
        }
      }
      for (int x = width - 1; x > right; --x) {
        if (a[x] != b[x]) {
          right = x;
          break;
        }
      }
    }
    if (top < 0) continue;
    const PixelRect rect{left, top, right - left + 1, bottom - top + 1};
    if (!rects.empty()) {
      const PixelRect joined = Union(rects.back(), rect);
      if (Area(joined) <= Area(rects.back()) + Area(rect) + kJoinSlackPixels) {
        rects.back() = joined;
        continue;
      }
    }
    rects.push_back(rect);
  }
  return rects;
}

}  // namespace emag::host::web
