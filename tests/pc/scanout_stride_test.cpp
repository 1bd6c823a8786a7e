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

// A band of lines of a split, panned frame, drawn on its own, is those lines of the whole frame.
TEST_F(ScanOutTest, ABandOfLinesIsThoseLinesOfTheWholeFrame) {
  for (size_t i = 0; i < text.size(); i += 2) {
    text[i] = static_cast<uint8_t>(i / 2);
    text[i + 1] = static_cast<uint8_t>(i / 7);
  }
  vga.SetCrtc(crtc::kLineCompare, 0x40);
  vga.SetCrtc(crtc::kOverflow, 0x1F);
  vga.SetCrtc(crtc::kMaximumScanLine, 0x0F);
  vga.SetCrtc(crtc::kStartAddressLow, 0xD0);
  vga.SetCrtc(crtc::kPresetRowScan, 5);
  vga.SetAttribute(attr::kHorizontalPelPanning, 2);
  vga.LatchAtRetraceStart();
  vga.LatchAtRetraceEnd();
  Frame whole;
  RenderFrame(vga, text, 0, whole);
  constexpr uint32_t kUntouched = 0x12345678;
  for (const auto& [first, end] : {std::pair{0, 1}, {100, 164}, {300, 340}, {399, 400}}) {
    std::vector<uint32_t> band(static_cast<size_t>(end - first + 1) * Frame::kWidth, kUntouched);
    RenderLines(vga, text, 0, first, end, band.data(), Frame::kWidth);
    EXPECT_TRUE(std::equal(band.begin(), band.end() - Frame::kWidth,
                           whole.pixels.begin() + first * Frame::kWidth))
        << "lines " << first << "-" << end;
    EXPECT_EQ(band.back(), kUntouched) << "lines " << first << "-" << end;
  }
}

}  // namespace
}  // namespace emag::pc
