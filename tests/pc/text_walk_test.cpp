#include "src/pc/text_walk.h"

#include <gtest/gtest.h>

#include <vector>

namespace emag::pc {
namespace {

struct Registers {
  uint16_t start_address = 0;
  uint8_t preset_row_scan = 0;
  uint8_t maximum_scan_line = 0x4F;  // mode 3: 16 lines, line compare bit 9 set
  uint8_t offset = 0x28;
  uint16_t line_compare = 0x3FF;
  uint8_t pel_panning = 8;
  uint8_t mode_control = 0x0C;
};

VgaAdapter Mode3With(const Registers& r) {
  VgaAdapter vga;
  vga.SetMode3Registers();
  vga.SetCrtc(crtc::kStartAddressHigh, static_cast<uint8_t>(r.start_address >> 8));
  vga.SetCrtc(crtc::kStartAddressLow, static_cast<uint8_t>(r.start_address));
  vga.SetCrtc(crtc::kPresetRowScan, r.preset_row_scan);
  vga.SetCrtc(crtc::kOffset, r.offset);
  vga.SetCrtc(crtc::kLineCompare, static_cast<uint8_t>(r.line_compare));
  const uint8_t overflow = vga.crtc_registers()[crtc::kOverflow];
  vga.SetCrtc(crtc::kOverflow,
              static_cast<uint8_t>((r.line_compare & 0x100) ? overflow | 0x10 : overflow & ~0x10));
  vga.SetCrtc(crtc::kMaximumScanLine, static_cast<uint8_t>((r.maximum_scan_line & 0xBF) |
                                                           ((r.line_compare & 0x200) ? 0x40 : 0)));
  vga.SetAttribute(attr::kHorizontalPelPanning, r.pel_panning);
  vga.SetAttribute(attr::kModeControl, r.mode_control);
  vga.LatchAtRetraceStart();
  vga.LatchAtRetraceEnd();
  return vga;
}

TEST(TextWalk, LinesFollowTheCrtCounters) {
  const struct {
    const char* name;
    Registers registers;
    int y;
    uint32_t address;
    int row_scan;
    bool lower_part;
  } kCases[] = {
      {"mode 3, top", {}, 0, 0, 0, false},
      {"mode 3, second row", {}, 17, 80, 1, false},
      {"mode 3, last line", {}, 399, 24 * 80, 15, false},
      {"start address", {.start_address = 4000 / 2}, 16, 2000 + 80, 0, false},
      {"preset row scan", {.preset_row_scan = 9}, 0, 0, 9, false},
      {"preset row scan reaches the next row early", {.preset_row_scan = 9}, 7, 80, 0, false},
      {"offset register is in words", {.offset = 0x50}, 16, 160, 0, false},
      {"8-line cells", {.maximum_scan_line = 0x47}, 8, 80, 0, false},
      // A preset past the last scan line counts on to 31 before it wraps to 0.
      {"preset past the last scan line, at 31", {.preset_row_scan = 20}, 11, 0, 31, false},
      {"preset past the last scan line, wrapped", {.preset_row_scan = 20}, 12, 0, 0, false},
      {"preset past the last scan line, next row", {.preset_row_scan = 20}, 28, 80, 0, false},
      {"line compare line is still the upper part",
       {.start_address = 2000, .line_compare = 383},
       383,
       2000 + 23 * 80,
       15,
       false},
      {"after line compare: address 0, scan line 0",
       {.start_address = 2000, .line_compare = 383},
       384,
       0,
       0,
       true},
      {"the lower part walks on from 0",
       {.start_address = 2000, .preset_row_scan = 5, .line_compare = 383},
       399,
       0,
       15,
       true},
      {"the window wraps", {.start_address = 16383 - 40}, 16, (16383 - 40 + 80) % 16384, 0, false},
  };
  for (const auto& c : kCases) {
    const TextLine line = DisplayedLine(Mode3With(c.registers), c.y);
    EXPECT_EQ(line.address, c.address) << c.name;
    EXPECT_EQ(line.row_scan, c.row_scan) << c.name;
    EXPECT_EQ(line.lower_part, c.lower_part) << c.name;
  }
}

TEST(TextWalk, RegistersShowOnlyOnceLatched) {
  VgaAdapter vga = Mode3With({});
  vga.SetCrtc(crtc::kStartAddressLow, 80);
  vga.SetCrtc(crtc::kPresetRowScan, 3);
  EXPECT_EQ(DisplayedLine(vga, 0).address, 0u);
  EXPECT_EQ(DisplayedLine(vga, 0).row_scan, 0);
  vga.LatchAtRetraceStart();
  EXPECT_EQ(DisplayedLine(vga, 0).address, 80u);
  EXPECT_EQ(DisplayedLine(vga, 0).row_scan, 0);
  vga.LatchAtRetraceEnd();
  EXPECT_EQ(DisplayedLine(vga, 0).row_scan, 3);
}

TEST(TextWalk, PelPanningAboveAndBelowTheSplit) {
  const struct {
    const char* name;
    uint8_t pel_panning;
    uint8_t mode_control;
    int upper, lower;
  } kCases[] = {
      {"no panning", 8, 0x0C, 0, 0},
      {"code 0 is one pixel in 9-dot cells", 0, 0x0C, 1, 1},
      {"code 7 is eight pixels", 7, 0x0C, 8, 8},
      {"codes past 8 act as 8", 12, 0x0C, 0, 0},
      {"AR10 bit 5 keeps the lower part still", 3, 0x2C, 4, 0},
  };
  for (const auto& c : kCases) {
    const VgaAdapter vga = Mode3With(
        {.line_compare = 199, .pel_panning = c.pel_panning, .mode_control = c.mode_control});
    EXPECT_EQ(DisplayedLine(vga, 199).pan_shift, c.upper) << c.name;
    EXPECT_EQ(DisplayedLine(vga, 200).pan_shift, c.lower) << c.name;
  }
  EXPECT_EQ(PanShift(3, false), 3);
  EXPECT_EQ(PanShift(9, false), 1);
}

TEST(TextWalk, StepByStepMatchesLineByLine) {
  const VgaAdapter vga =
      Mode3With({.start_address = 123, .preset_row_scan = 7, .offset = 0x29, .line_compare = 250});
  TextWalk walk(ReadTextGeometry(vga));
  for (; walk.y() < 400; walk.Step()) {
    const TextLine expected = DisplayedLine(vga, walk.y());
    ASSERT_EQ(walk.line().address, expected.address) << walk.y();
    ASSERT_EQ(walk.line().row_scan, expected.row_scan) << walk.y();
  }
}

TEST(TextWalk, RowCellsWrapAtTheEndOfTheWindow) {
  std::array<uint8_t, kTextWindowBytes> text{};
  for (size_t i = 0; i < text.size(); i += 2) {
    text[i] = static_cast<uint8_t>(i / 2);  // character: the cell's address, low byte
    text[i + 1] = static_cast<uint8_t>(i / 512);
  }
  const VgaAdapter vga = Mode3With({.start_address = kTextWindowCells - 3});
  const TextRow row = DisplayedRow(vga, text, 0);
  const std::vector<uint8_t> first(row.cells.begin(), row.cells.begin() + 8);
  EXPECT_EQ(first, (std::vector<uint8_t>{0xFD, 0x3F, 0xFE, 0x3F, 0xFF, 0x3F, 0x00, 0x00}));
  EXPECT_EQ(row.cells[2 * 79], 76);  // cell 76 of the window
}

}  // namespace
}  // namespace emag::pc
