// The display start and the split line at the register level.
#include "src/vga/scroll.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/pc/host.h"
#include "src/pc/machine.h"
#include "src/pc/timing.h"
#include "src/pc/vga.h"

namespace emag::vga {
namespace {

TEST(ComputeViewOrigin, Mode3OnAVga) {
  struct Case {
    uint16_t x, y;
    uint16_t start_address;
    uint8_t row_scan, pel;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 8},       {0, 399, 1920, 15, 8}, {0, 400, 2000, 0, 8},    {0, 408, 2000, 8, 8},
      {0, 415, 2000, 15, 8}, {0, 416, 2080, 0, 8},  {1, 0, 0, 0, 0},         {8, 0, 0, 0, 7},
      {9, 0, 1, 0, 8},       {10, 16, 81, 0, 0},    {0, 4095, 20400, 15, 8},
  };
  for (const Case& c : cases) {
    const ViewOriginRegisters r = ComputeViewOrigin(3, true, 16, 160, c.x, c.y);
    EXPECT_EQ(r.start_address, c.start_address) << c.x << "," << c.y;
    EXPECT_EQ(r.preset_row_scan, c.row_scan) << c.x << "," << c.y;
    EXPECT_EQ(r.pel_panning, c.pel) << c.x << "," << c.y;
  }
}

TEST(ComputeViewOrigin, EightDotCellsAndGraphicsModes) {
  // Without a VGA the text modes have 8-dot cells: the code is the plain remainder.
  ViewOriginRegisters r = ComputeViewOrigin(3, false, 16, 160, 9, 17);
  EXPECT_EQ(r.start_address, 81);
  EXPECT_EQ(r.preset_row_scan, 1);
  EXPECT_EQ(r.pel_panning, 1);
  // Mode 7 is 9-dot whatever the VGA flag says.
  EXPECT_EQ(ComputeViewOrigin(7, false, 14, 160, 9, 0).pel_panning, 8);
  // Graphics: one row of bytes per scan line, no row scan.
  r = ComputeViewOrigin(0x12, true, 16, 80, 17, 3);
  EXPECT_EQ(r.start_address, 3 * 80 + 2);
  EXPECT_EQ(r.preset_row_scan, 0);
  EXPECT_EQ(r.pel_panning, 1);
}

TEST(SetViewOrigin, WritesTheRegistersAndTheNextFrameShowsThem) {
  pc::Machine m;
  ScrollModule scroll(m);
  scroll.SetViewOrigin(1, 408);
  const pc::VgaLatches now = m.vga().current();
  EXPECT_EQ(now.start_address, 2000);
  EXPECT_EQ(now.preset_row_scan, 8);
  EXPECT_EQ(now.pel_panning, 0);
  // Returned at the start of a retrace: the start address is already latched for the next
  // frame; the row scan and panning are taken at the retrace's end.
  EXPECT_EQ(m.InputStatus1() & pc::input_status::kVerticalRetrace,
            pc::input_status::kVerticalRetrace);
  EXPECT_EQ(m.line(), pc::kRetraceStartLine);
  EXPECT_EQ(m.vga().latched().start_address, 2000);
  m.Advance(pc::kDotsPerLine * (pc::kRetraceEndLine - pc::kRetraceStartLine));
  EXPECT_EQ(m.vga().latched().preset_row_scan, 8);
  EXPECT_EQ(m.vga().latched().pel_panning, 0);
  // The whole register is written: byte panning bits 5-6 of CR08 are cleared.
  EXPECT_EQ(m.vga().crtc_registers()[pc::crtc::kPresetRowScan], 8);
  // The screen stays on (palette address source set by the index write).
  EXPECT_TRUE(m.vga().screen_enabled());
}

// What the registers hold as each frame begins.
class BoundaryWatch : public pc::Host {
 public:
  void OnFrameBoundary(pc::Machine& machine, uint64_t) override {
    seen.push_back(machine.vga().current());
  }
  std::vector<pc::VgaLatches> seen;
};

TEST(SetViewOrigin, TheStartAddressGoesInBeforeTheFrameAndTheRestAtItsRetrace) {
  pc::Machine m;
  ScrollModule scroll(m);
  scroll.SetViewOrigin(0, 0);
  BoundaryWatch watch;
  m.SetHost(&watch);
  scroll.SetViewOrigin(1, 408);
  // One frame begins inside the call: by then the start address is written, the row scan and
  // the panning not yet.
  ASSERT_EQ(watch.seen.size(), 1u);
  EXPECT_EQ(watch.seen[0].start_address, 2000);
  EXPECT_EQ(watch.seen[0].preset_row_scan, 0);
  EXPECT_EQ(watch.seen[0].pel_panning, 8);
  EXPECT_EQ(m.vga().current().preset_row_scan, 8);
  EXPECT_EQ(m.vga().current().pel_panning, 0);
  m.SetHost(nullptr);
}

TEST(SetViewOrigin, EveryCallTakesAFrameAndTwoTakeTwo) {
  pc::Machine m;
  ScrollModule scroll(m);
  scroll.SetViewOrigin(0, 400);
  const uint64_t first = m.frame();
  scroll.SetViewOrigin(0, 416);
  EXPECT_EQ(m.frame(), first + 1);
  scroll.SetViewOrigin(0, 0);
  EXPECT_EQ(m.frame(), first + 2);
  EXPECT_EQ(m.vga().current().start_address, 0);
  EXPECT_EQ(m.vga().current().pel_panning, 8);
}

TEST(SetViewOrigin, CalledInARetraceWaitsForTheNextOne) {
  pc::Machine m;
  ScrollModule scroll(m);
  scroll.SetViewOrigin(0, 0);
  const uint64_t frame = m.frame();
  // The start address must go in after this retrace has ended, so the call runs to the
  // retrace of the next frame.
  scroll.SetViewOrigin(0, 16);
  EXPECT_EQ(m.frame(), frame + 1);
  EXPECT_EQ(m.line(), pc::kRetraceStartLine);
}

TEST(SetSplitLine, SetsTheTenBitsAndKeepsTheOtherBits) {
  struct Case {
    uint16_t line;
    uint8_t cr18;
    bool bit8, bit9;
  };
  const Case cases[] = {{320, 0x40, true, false},
                        {0x3FF, 0xFF, true, true},
                        {0x200, 0x00, false, true},
                        {0, 0, false, false}};
  for (const Case& c : cases) {
    pc::Machine m;
    const uint8_t overflow = m.vga().crtc_registers()[pc::crtc::kOverflow];
    const uint8_t max_scan = m.vga().crtc_registers()[pc::crtc::kMaximumScanLine];
    ScrollModule scroll(m);
    scroll.SetSplitLine(c.line);
    const auto& crtc = m.vga().crtc_registers();
    EXPECT_EQ(crtc[pc::crtc::kLineCompare], c.cr18) << c.line;
    EXPECT_EQ(crtc[pc::crtc::kOverflow], (overflow & ~0x10) | (c.bit8 ? 0x10 : 0)) << c.line;
    EXPECT_EQ(crtc[pc::crtc::kMaximumScanLine], (max_scan & ~0x40) | (c.bit9 ? 0x40 : 0)) << c.line;
    EXPECT_EQ(m.vga().line_compare(), c.line);
  }
}

TEST(SetSplitLine, ReturnsAtOnceInARetrace) {
  pc::Machine m;
  ScrollModule scroll(m);
  scroll.SetViewOrigin(0, 0);
  const uint64_t before = m.now_dots();
  scroll.SetSplitLine(320);
  EXPECT_LT(m.now_dots() - before, pc::kDotsPerLine);
}

}  // namespace
}  // namespace emag::vga
