// The two memory windows: what lands where, and that nothing lands outside them.
#include "src/pc/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace emag::pc {
namespace {

// Offsets of the text window that a write changed, compared with a fresh window.
std::vector<size_t> ChangedOffsets(const Memory& memory) {
  // A new window is all zeros, so a write of zero would go unnoticed; the cases therefore write
  // nonzero bytes. Offsets come out in ascending order, whatever order they were written in.
  std::vector<size_t> changed;
  for (size_t i = 0; i < kTextWindowBytes; ++i) {
    if (memory.text()[i] != 0) changed.push_back(i);
  }
  return changed;
}

TEST(TextWindow, WritesPastTheWindowAreDroppedAndOffsetsWrapAt16Bits) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture and get the source bytes as a
    // parameter.
    void (*write)(Memory&, const uint8_t*);
    std::vector<size_t> changed;
  } kCases[] = {
      {"byte at the last cell",
       [](Memory& m, const uint8_t*) { m.Write8(kTextSegment, 0x7FFF, 9); },
       {0x7FFF}},
      {"byte just past the window",
       [](Memory& m, const uint8_t*) { m.Write8(kTextSegment, 0x8000, 9); },
       {}},
      {"word across the end",
       [](Memory& m, const uint8_t*) { m.Write16(kTextSegment, 0x7FFF, 0x0909); },
       {0x7FFF}},
      {"word across the 64 KB wrap",
       [](Memory& m, const uint8_t*) { m.Write16(kTextSegment, 0xFFFF, 0x0909); },
       {0x0000}},
      {"copy across the end",
       [](Memory& m, const uint8_t* b) { m.CopyToText(0x7FFE, b, 4); },
       {0x7FFE, 0x7FFF}},
      {"copy across the 64 KB wrap",
       [](Memory& m, const uint8_t* b) { m.CopyToText(0xFFFE, b, 4); },
       {0x0000, 0x0001}},
      {"fill across the end",
       [](Memory& m, const uint8_t*) { m.FillText(0x7FFD, 9, 10); },
       {0x7FFD, 0x7FFE, 0x7FFF}},
      {"fill across the 64 KB wrap",
       [](Memory& m, const uint8_t*) { m.FillText(0xFFFF, 9, 3); },
       {0x0000, 0x0001}},
  };
  for (const auto& c : kCases) {
    // A new window for each case keeps earlier writes out of the comparison.
    Memory memory;
    c.write(memory, bytes);
    EXPECT_EQ(ChangedOffsets(memory), c.changed) << c.what;
  }
  // A copy longer than the segment goes round it and lands in the window only.
  Memory memory;
  // 65538 bytes from 7FFFh: the first lands on the last cell, 32768 are dropped at 8000h-FFFFh,
  // the next 32768 fill the window from 0, and the last is dropped at 8000h again.
  const std::vector<uint8_t> big(0x10002, 7);
  memory.CopyToText(0x7FFF, big.data(), big.size());
  EXPECT_TRUE(
      std::all_of(memory.text().begin(), memory.text().end(), [](uint8_t b) { return b == 7; }));
}

TEST(TextWindow, ReadsPastTheWindowAndOtherSegmentsGiveFFh) {
  Memory memory;
  memory.Write8(kTextSegment, 0x7FFF, 0x12);
  memory.Write8(kBiosDataSegment, 0xFF, 0x34);
  EXPECT_EQ(memory.Read8(kTextSegment, 0x7FFF), 0x12);
  EXPECT_EQ(memory.Read8(kTextSegment, 0x8000), 0xFF);
  // The low byte is the 12h stored at 7FFFh; the high byte comes from 8000h, outside the window,
  // and reads FFh.
  EXPECT_EQ(memory.Read16(kTextSegment, 0x7FFF), 0xFF12);
  EXPECT_EQ(memory.Read8(kBiosDataSegment, 0xFF), 0x34);
  // The BIOS data window is 256 bytes long, so FFh is its last offset.
  EXPECT_EQ(memory.Read8(kBiosDataSegment, 0x100), 0xFF);
  EXPECT_EQ(memory.Read16(kBiosDataSegment, 0xFF), 0xFF34);
  memory.Write8(0xA000, 0, 0x56);  // no memory behind it
  EXPECT_EQ(memory.Read8(0xA000, 0), 0xFF);
}

}  // namespace
}  // namespace emag::pc
