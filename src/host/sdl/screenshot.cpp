#include "src/host/sdl/screenshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "src/common/png/png_file.h"

namespace emag::host::sdl {

ShotNames ShotNamesFor(int number, WindowSize shape) {
  char raw[32];
  char shaped[48];
  std::snprintf(raw, sizeof raw, "emag-%04d.png", number);
  std::snprintf(shaped, sizeof shaped, "emag-%04d-%dx%d.png", number, shape.width, shape.height);
  return {number, raw, shaped};
}

ShotNames NextShot(int first, WindowSize shape,
                   const std::function<bool(const std::string&)>& exists) {
  for (int number = std::max(first, 1);; ++number) {
    ShotNames names = ShotNamesFor(number, shape);
    if (!exists(names.raw) && !exists(names.shaped)) return names;
  }
}

namespace {

// For each output pixel along one axis: the two source pixels it lies between and the weight
// of the second, in 256ths. The source is thought prescaled by `factor` without filtering and
// then filtered to the output, so only the output pixels at a source pixel's edge mix two.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

std::vector<Tap> Taps(int source, int output, int factor) {
  std::vector<Tap> taps(static_cast<size_t>(output));
  const int prescaled = source * factor;
  for (int o = 0; o < output; ++o) {
    const double u = (o + 0.5) * prescaled / output - 0.5;
    const double base = std::floor(u);
    int i0 = static_cast<int>(base);
    int i1 = i0 + 1;
    int weight = static_cast<int>(std::lround((u - base) * 256));
    if (i0 < 0) {
      i0 = i1 = 0;
      weight = 0;
    }
    if (i1 >= prescaled) {
      i0 = i1 = prescaled - 1;
      weight = 0;
    }
    taps[static_cast<size_t>(o)] = {i0 / factor, i1 / factor, weight};
  }
  return taps;
}

uint32_t Mix(uint32_t a, uint32_t b, int weight) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int ca = static_cast<int>(a >> shift & 0xFF);
    const int cb = static_cast<int>(b >> shift & 0xFF);
    const int c = (ca * (256 - weight) + cb * weight + 128) >> 8;
    out |= static_cast<uint32_t>(c) << shift;
  }
  return out;
}

}  // namespace

std::vector<uint32_t> ScaleFrame(const pc::Frame& frame, WindowSize size, Scale scale) {
  constexpr int kW = pc::Frame::kWidth;
  constexpr int kH = pc::Frame::kHeight;
  const bool smooth = scale == Scale::kSmooth;
  const std::vector<Tap> xs = Taps(kW, size.width, smooth ? 1 : std::max(1, size.width / kW));
  const std::vector<Tap> ys = Taps(kH, size.height, smooth ? 1 : std::max(1, size.height / kH));
  std::vector<uint32_t> out(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
  size_t at = 0;
  for (const Tap& y : ys) {
    const uint32_t* row0 = &frame.pixels[static_cast<size_t>(y.first) * kW];
    const uint32_t* row1 = &frame.pixels[static_cast<size_t>(y.second) * kW];
    for (const Tap& x : xs) {
      const uint32_t top = Mix(row0[x.first], row0[x.second], x.weight);
      const uint32_t bottom = Mix(row1[x.first], row1[x.second], x.weight);
      out[at++] = Mix(top, bottom, y.weight);
    }
  }
  return out;
}

bool WriteShot(const std::filesystem::path& dir, const ShotNames& names, const pc::Frame& frame,
               WindowSize shape, Scale scale) {
  const std::vector<uint32_t> shaped = ScaleFrame(frame, shape, scale);
  return common::WritePng(dir / names.raw, frame.pixels.data(), pc::Frame::kWidth,
                          pc::Frame::kHeight) &&
         common::WritePng(dir / names.shaped, shaped.data(), shape.width, shape.height);
}

}  // namespace emag::host::sdl
