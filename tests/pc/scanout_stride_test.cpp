// The scan-out into a caller's buffer gives the frame's pixels at its stride and touches
// nothing between the rows.
#include "tests/pc/scanout_fixture.h"

namespace emag::pc {
namespace {

TEST_F(ScanOutTest, RenderingIntoAWiderBufferGivesTheSameRows) {
  for (size_t i = 0; i < 4000; i += 2) {
    text[i] = static_cast<uint8_t>(i / 2);
    text[i + 1] = static_cast<uint8_t>(i / 3);
  }
  Frame whole;
  RenderFrame(vga, text, 0, whole);
  constexpr size_t kStride = 800;
  constexpr uint32_t kUntouched = 0x12345678;
  std::vector<uint32_t> buffer(kStride * Frame::kHeight, kUntouched);
  RenderFrame(vga, text, 0, buffer.data(), kStride);
  for (int y = 0; y < Frame::kHeight; ++y) {
    const uint32_t* row = buffer.data() + y * kStride;
    ASSERT_TRUE(std::equal(row, row + Frame::kWidth, whole.pixels.begin() + y * Frame::kWidth))
        << "row " << y;
    EXPECT_EQ(row[Frame::kWidth], kUntouched) << "row " << y;
    EXPECT_EQ(row[kStride - 1], kUntouched) << "row " << y;
  }
}

}  // namespace
}  // namespace emag::pc
