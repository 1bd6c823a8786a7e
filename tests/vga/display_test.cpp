// The retrace wait, the cursor shapes and the pause.
#include "src/vga/display.h"

#include <gtest/gtest.h>

#include "src/pc/machine.h"
#include "src/pc/memory.h"
#include "src/pc/timing.h"
#include "src/pc/vga.h"

namespace emag::vga {
namespace {

TEST(WaitRetrace, ReturnsAtTheStartOfTheNextRetrace) {
  pc::Machine m;
  WaitRetrace(m);
  EXPECT_EQ(m.line(), pc::kRetraceStartLine);
  const uint64_t frame = m.frame();
  // Called during a retrace, it does not return at once.
  WaitRetrace(m);
  EXPECT_EQ(m.line(), pc::kRetraceStartLine);
  EXPECT_EQ(m.frame(), frame + 1);
}

TEST(Cursor, HideAndShowSetTheBiosShape) {
  pc::Machine m;
  HideCursor(m);
  EXPECT_EQ(m.memory().Read16(pc::kBiosDataSegment, pc::bda::kCursorShape), 0x2000);
  EXPECT_NE(m.vga().crtc_registers()[pc::crtc::kCursorStart] & 0x20, 0);
  ShowCursor(m);
  EXPECT_EQ(m.memory().Read16(pc::kBiosDataSegment, pc::bda::kCursorShape), 0x0607);
  EXPECT_EQ(m.vga().crtc_registers()[pc::crtc::kCursorStart], 0x0D);
  EXPECT_EQ(m.vga().crtc_registers()[pc::crtc::kCursorEnd], 0x0E);
}

TEST(WaitMs, PausesForTheWholeProduct) {
  // 100 ms is 100000 us: CX carries the high word, so a pause that dropped it would last 34 ms.
  for (const uint16_t ms : {uint16_t{5}, uint16_t{100}}) {
    pc::Machine m;
    const uint64_t before = m.now_dots();
    WaitMs(m, ms);
    const uint64_t elapsed_us = (m.now_dots() - before) * 1'000'000 / pc::kDotClockHz;
    EXPECT_GE(elapsed_us + pc::kBiosWaitTickUs, ms * 1000u) << ms;
    EXPECT_LE(elapsed_us, ms * 1000u + 2 * pc::kBiosWaitTickUs) << ms;
  }
}

TEST(SetTextMode, ClearsTheWindowAndRemovesTheSplit) {
  pc::Machine m;
  m.memory().Write16(pc::kTextSegment, 0, 0x1E41);
  m.Out16(pc::port::kCrtcIndex, 0x4018);
  SetTextMode(m);
  EXPECT_EQ(m.memory().Read16(pc::kTextSegment, 0), 0x0720);
  EXPECT_EQ(m.vga().line_compare(), 0x3FF);
}

}  // namespace
}  // namespace emag::vga
