#include "src/host/common/recording/yuv420.h"

#include "src/pc/scanout.h"

namespace emag::host::recording {
namespace {

constexpr int kWidth = pc::Frame::kWidth;
constexpr int kHeight = pc::Frame::kHeight;

// Y = 16 + (66 R + 129 G + 25 B) / 256, which stays below 65536 before the shift.
inline uint8_t Luma(uint32_t p) {
  const auto r = static_cast<uint16_t>((p >> 16) & 0xFF);
  const auto g = static_cast<uint16_t>((p >> 8) & 0xFF);
  const auto b = static_cast<uint16_t>(p & 0xFF);
  return static_cast<uint8_t>((static_cast<uint16_t>(66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

}  // namespace

void FrameToYuv420(const uint32_t* pixels, uint8_t* y, int y_stride, uint8_t* u, int u_stride,
                   uint8_t* v, int v_stride) {
  for (int row = 0; row < kHeight; row += 2) {
    const uint32_t* top = pixels + static_cast<long>(row) * kWidth;
    const uint32_t* bottom = top + kWidth;
    uint8_t* y_top = y + static_cast<long>(row) * y_stride;
    uint8_t* y_bottom = y_top + y_stride;
    for (int x = 0; x < kWidth; ++x) {
      y_top[x] = Luma(top[x]);
      y_bottom[x] = Luma(bottom[x]);
    }
    // Each chroma sample from the mean colour of its 2x2 pixels: red and blue are summed in
    // one word, 16 bits apart.
    int16_t red[kWidth / 2], green[kWidth / 2], blue[kWidth / 2];
    for (int x = 0; x < kWidth / 2; ++x) {
      const uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
      const uint32_t red_blue = (a & 0xFF00FF) + (b & 0xFF00FF) + (c & 0xFF00FF) + (d & 0xFF00FF);
      const uint32_t green_sum = (a & 0xFF00) + (b & 0xFF00) + (c & 0xFF00) + (d & 0xFF00);
      red[x] = static_cast<int16_t>(((red_blue >> 16) + 2) >> 2);
      blue[x] = static_cast<int16_t>(((red_blue & 0xFFFF) + 2) >> 2);
      green[x] = static_cast<int16_t>(((green_sum >> 8) + 2) >> 2);
    }
    uint8_t* u_row = u + static_cast<long>(row / 2) * u_stride;
    uint8_t* v_row = v + static_cast<long>(row / 2) * v_stride;
    // U and V stay within 16 bits: at most 112 * 255 either way.
    for (int x = 0; x < kWidth / 2; ++x) {
      u_row[x] = static_cast<uint8_t>(
          (static_cast<int16_t>(-38 * red[x] - 74 * green[x] + 112 * blue[x] + 128) >> 8) + 128);
      v_row[x] = static_cast<uint8_t>(
          (static_cast<int16_t>(112 * red[x] - 94 * green[x] - 18 * blue[x] + 128) >> 8) + 128);
    }
  }
}

}  // namespace emag::host::recording
