#include "src/host/sdl/layout.h"

#include <algorithm>
#include <cstdint>

#include "src/pc/scanout.h"

namespace emag::host::sdl {
namespace {

constexpr int kFrameWidth = pc::Frame::kWidth;
constexpr int kFrameHeight = pc::Frame::kHeight;

// The largest rectangle of the shape's proportions inside `area`, centred in it.
Rect Fit(WindowSize area, WindowSize shape) {
  Rect r;
  const int64_t w = area.width, h = area.height;
  if (w * shape.height <= h * shape.width) {
    r.width = area.width;
    r.height = static_cast<int>((w * shape.height + shape.width / 2) / shape.width);
  } else {
    r.height = area.height;
    r.width = static_cast<int>((h * shape.width + shape.height / 2) / shape.height);
  }
  r.x = (area.width - r.width) / 2;
  r.y = (area.height - r.height) / 2;
  return r;
}

Rect Centred(WindowSize area, int width, int height) {
  return {(area.width - width) / 2, (area.height - height) / 2, width, height};
}

}  // namespace

WindowSize PictureShape(Aspect aspect) {
  return aspect == Aspect::k4By3 ? WindowSize{960, 720} : WindowSize{kFrameWidth, kFrameHeight};
}

WindowSize DefaultWindowSize(WindowSize usable_desktop, Aspect aspect) {
  const WindowSize area{usable_desktop.width * 9 / 10, usable_desktop.height * 9 / 10};
  const Rect r = Fit(area, PictureShape(aspect));
  return {std::max(r.width, 1), std::max(r.height, 1)};
}

Placement PlacePicture(WindowSize drawable, Aspect aspect, Scale scale) {
  Placement p;
  if (drawable.width <= 0 || drawable.height <= 0) return p;
  const WindowSize shape = PictureShape(aspect);
  if (scale == Scale::kInteger) {
    // Whole factors for the columns; a 4:3 picture of k x 720 columns is k x 540 lines high,
    // which no whole factor of 400 lines gives, so its lines take the sharp path below.
    const int line_height = aspect == Aspect::k4By3 ? 540 : kFrameHeight;
    const int k = std::min(drawable.width / kFrameWidth, drawable.height / line_height);
    if (k >= 1) {
      p.dest = Centred(drawable, k * kFrameWidth, k * line_height);
      p.prescale_x = k;
      p.prescale_y = std::max(1, p.dest.height / kFrameHeight);
      p.linear = p.prescale_y * kFrameHeight != p.dest.height;
      return p;
    }
    // A window smaller than the frame cannot take a whole factor: it shrinks as --scale sharp.
  }
  p.dest = Fit(drawable, shape);
  if (scale != Scale::kSmooth) {
    p.prescale_x = std::max(1, p.dest.width / kFrameWidth);
    p.prescale_y = std::max(1, p.dest.height / kFrameHeight);
  }
  return p;
}

}  // namespace emag::host::sdl
