#include "src/host/sdl/scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace emag::host::sdl {
namespace {

constexpr int kW = 720;
constexpr int kH = 400;

// A frame of random pixels in which about half the lines repeat the line above, as the blank
// and repeated scan lines of a text screen do.
std::vector<uint32_t> RandomFrame(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> frame(kW * kH);
  for (int y = 0; y < kH; ++y) {
    uint32_t* line = &frame[static_cast<size_t>(y) * kW];
    if (y > 0 && random() % 2 == 0) {
      std::copy_n(line - kW, kW, line);
      continue;
    }
    for (int x = 0; x < kW; ++x) line[x] = random() & 0xFFFFFF;
  }
  return frame;
}

// The plain way: enlarge by whole factors into a picture of its own, then filter it linearly
// to the output size in floating point, with the weights in 128ths of a pixel.
std::vector<uint32_t> Reference(const std::vector<uint32_t>& frame, int width, int height,
                                int prescale_x, int prescale_y, bool linear) {
  const int ew = kW * prescale_x;
  const int eh = kH * prescale_y;
  std::vector<uint32_t> enlarged(static_cast<size_t>(ew) * eh);
  for (int y = 0; y < eh; ++y) {
    for (int x = 0; x < ew; ++x) {
      enlarged[static_cast<size_t>(y) * ew + x] = frame[(y / prescale_y) * kW + x / prescale_x];
    }
  }
  if (!linear) return enlarged;
  std::vector<uint32_t> out(static_cast<size_t>(width) * height);
  const auto place = [](int o, int output, int input, int& i0, int& i1, double& f, int levels) {
    const double u = std::clamp((o + 0.5) * input / output - 0.5, 0.0, input - 1.0);
    i0 = static_cast<int>(std::floor(u));
    i1 = std::min(i0 + 1, input - 1);
    f = std::round((u - i0) * levels) / levels;
  };
  for (int y = 0; y < height; ++y) {
    int y0, y1;
    double fy;
    place(y, height, eh, y0, y1, fy, 128);
    for (int x = 0; x < width; ++x) {
      int x0, x1;
      double fx;
      place(x, width, ew, x0, x1, fx, 128);
      uint32_t pixel = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const auto at = [&](int xx, int yy) {
          return static_cast<double>(enlarged[static_cast<size_t>(yy) * ew + xx] >> shift & 0xFF);
        };
        const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
        const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
        pixel |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << shift;
      }
      out[static_cast<size_t>(y) * width + x] = pixel;
    }
  }
  return out;
}

// The largest difference of one colour channel between two pictures of the same size.
int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift <= 24; shift += 8) {
      const int d = static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF);
      worst = std::max(worst, std::abs(d));
    }
  }
  return worst;
}

struct SizeCase {
  int width;
  int height;
  int prescale_x;
  int prescale_y;
  bool linear;
};

// The sizes of the three scalings as the window's layout picks them: sharp at the default
// window on a 1920x1080 desktop, at full screen and on HiDPI screens; integer, with and without
// the 4:3 lines; smooth; a picture smaller than the frame; sizes with no common factor.
const SizeCase kSizes[] = {
    {720, 400, 1, 1, true},   {1296, 972, 1, 2, true},   {1440, 1080, 2, 2, true},
    {960, 720, 1, 1, true},   {1920, 1440, 2, 3, true},  {2133, 1600, 2, 4, true},
    {1440, 800, 2, 2, false}, {2160, 1200, 3, 3, false}, {2880, 2160, 4, 5, true},
    {1620, 900, 1, 1, true},  {1296, 972, 1, 1, true},   {540, 300, 1, 1, true},
    {1001, 577, 1, 1, true},
};

TEST(SdlScaler, MatchesThePlainEnlargeThenFilterOnRandomFrames) {
  uint32_t seed = 1;
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " by " << c.prescale_x << "x"
                                    << c.prescale_y << (c.linear ? " linear" : ""));
    const std::vector<uint32_t> frame = RandomFrame(seed++);
    FrameScaler scaler(kW, kH, c.width, c.height, c.prescale_x, c.prescale_y, c.linear);
    std::vector<uint32_t> out(static_cast<size_t>(c.width) * c.height, 0xDEADBEEF);
    scaler.Scale(frame.data(), kW, out.data(), static_cast<size_t>(c.width), 0, c.height);
    const std::vector<uint32_t> expected =
        Reference(frame, c.width, c.height, c.prescale_x, c.prescale_y, c.linear);
    // Whole factors are exact, and so is a frame at its own size; the filter may round a
    // level apart from the exact one.
    const bool exact = !c.linear || (c.width == kW && c.height == kH);
    EXPECT_LE(MaxDifference(out, expected), exact ? 0 : 1);
  }
}

// A band of frame lines changes; scaling only the rows it reaches gives the picture that
// scaling all of it gives.
TEST(SdlScaler, RescalingTheRowsOfChangedLinesGivesTheWholePicture) {
  struct Band {
    int first;
    int end;
  };
  const Band bands[] = {{0, 1}, {17, 18}, {100, 164}, {320, 400}, {399, 400}};
  for (const SizeCase& c : {kSizes[1], kSizes[4], kSizes[7], kSizes[11]}) {
    for (const Band& band : bands) {
      SCOPED_TRACE(testing::Message()
                   << c.width << "x" << c.height << " lines " << band.first << "-" << band.end);
      std::vector<uint32_t> frame = RandomFrame(7);
      FrameScaler scaler(kW, kH, c.width, c.height, c.prescale_x, c.prescale_y, c.linear);
      const size_t stride = static_cast<size_t>(c.width) + 3;
      std::vector<uint32_t> partial(stride * c.height);
      scaler.Scale(frame.data(), kW, partial.data(), stride, 0, c.height);
      const std::vector<uint32_t> next = RandomFrame(8);
      std::copy(next.begin() + band.first * kW, next.begin() + band.end * kW,
                frame.begin() + band.first * kW);
      const FrameScaler::Rows rows = scaler.RowsOf(band.first, band.end);
      EXPECT_LT(rows.first, rows.end);
      scaler.Scale(frame.data(), kW, partial.data(), stride, rows.first, rows.end);
      std::vector<uint32_t> whole(stride * c.height);
      scaler.Scale(frame.data(), kW, whole.data(), stride, 0, c.height);
      EXPECT_EQ(partial, whole);
    }
  }
  FrameScaler scaler(kW, kH, 1296, 972, 1, 2, true);
  EXPECT_EQ(scaler.RowsOf(5, 5).first, scaler.RowsOf(5, 5).end);
}

}  // namespace
}  // namespace emag::host::sdl
