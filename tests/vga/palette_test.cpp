// The fades, counted in DAC block writes: every pass of a fade is one int 10h AX=1012h call.
#include "src/vga/palette.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "src/pc/machine.h"

namespace emag::vga {
namespace {

PaletteBlock Dac(const pc::Machine& m) {
  PaletteBlock p{};
  for (size_t i = 0; i < 256; ++i) {
    p[3 * i] = m.vga().dac()[i].red;
    p[3 * i + 1] = m.vga().dac()[i].green;
    p[3 * i + 2] = m.vga().dac()[i].blue;
  }
  return p;
}

bool AllBlack(const PaletteBlock& p) {
  return std::all_of(p.begin(), p.end(), [](uint8_t v) { return v == 0; });
}

TEST(PaletteModule, StartsWithThePaletteFoundAtStart) {
  pc::Machine m;
  PaletteModule palette(m);
  EXPECT_EQ(palette.SavedPalette, Dac(m));
  EXPECT_EQ(palette.WorkPalette, palette.SavedPalette);
  EXPECT_EQ(palette.SavedPalette[3 * 58], 0x15);  // colour 10: 15h 3Fh 15h
  EXPECT_EQ(palette.SavedPalette[3 * 58 + 1], 0x3F);
}

TEST(FadeOut, TheDefaultPaletteTakesSixtyThreePassesEndingBlack) {
  pc::Machine m;
  const PaletteBlock default_palette = Dac(m);
  PaletteModule palette(m);
  const uint64_t before = m.dac_block_writes();
  palette.FadeOut(0);
  EXPECT_EQ(m.dac_block_writes() - before, 63u);
  EXPECT_TRUE(AllBlack(Dac(m)));
  EXPECT_TRUE(AllBlack(palette.WorkPalette));
  EXPECT_EQ(palette.SavedPalette, default_palette);
}

TEST(FadeOut, ABlackPaletteStillGetsOnePass) {
  pc::Machine m;
  PaletteModule palette(m);
  palette.FadeOut(0);
  const uint64_t before = m.dac_block_writes();
  palette.FadeOut(0);
  EXPECT_EQ(m.dac_block_writes() - before, 1u);
  EXPECT_TRUE(AllBlack(palette.SavedPalette));
}

TEST(FadeOut, PassesFollowTheLargestComponent) {
  pc::Machine m;
  PaletteModule palette(m);
  PaletteBlock dim{};
  dim[100] = 5;
  dim[767] = 2;
  palette.WritePalette(dim);
  const uint64_t before = m.dac_block_writes();
  palette.FadeOut(0);
  EXPECT_EQ(m.dac_block_writes() - before, 5u);
}

TEST(FadeIn, AfterAFadeOutMakesSixtyFourPassesAndTheFinalWrite) {
  pc::Machine m;
  const PaletteBlock default_palette = Dac(m);
  PaletteModule palette(m);
  palette.FadeOut(0);
  const uint64_t before = m.dac_block_writes();
  palette.FadeIn(0);
  EXPECT_EQ(m.dac_block_writes() - before, 65u);
  EXPECT_EQ(Dac(m), default_palette);
  EXPECT_EQ(palette.WorkPalette, default_palette);
}

TEST(FadeIn, WithNothingToRaiseWritesTwice) {
  pc::Machine m;
  PaletteModule palette(m);
  const uint64_t before = m.dac_block_writes();
  palette.FadeIn(0);
  EXPECT_EQ(m.dac_block_writes() - before, 2u);
}

TEST(FadeIn, ComponentsAboveTheTargetAreSetByTheFinalWrite) {
  pc::Machine m;
  PaletteModule palette(m);
  palette.FadeOut(0);
  palette.WorkPalette.fill(0);
  palette.WorkPalette[0] = 40;  // entry 0 is black in the saved palette
  palette.FadeIn(0);
  EXPECT_EQ(palette.WorkPalette[0], 40);
  EXPECT_EQ(m.vga().dac()[0].red, 0);
}

TEST(FadeIn, AMode3SetBetweenTheFadesChangesNeitherBlock) {
  // The shape of start-up: fade out, mode set (the DAC is the default again), fade out again.
  pc::Machine m;
  PaletteModule palette(m);
  PaletteBlock custom = Dac(m);
  custom[0] = 63;
  palette.WritePalette(custom);
  palette.FadeOut(0);
  EXPECT_EQ(palette.SavedPalette[0], 63);
  pc::Regs regs;
  regs.ax = 0x0003;
  m.Int(0x10, regs);
  EXPECT_EQ(palette.SavedPalette[0], 63);
  EXPECT_TRUE(AllBlack(palette.WorkPalette));
  palette.FadeOut(0);
  EXPECT_EQ(palette.SavedPalette[0], 0);
}

TEST(Fades, ApauseAfterEveryPass) {
  pc::Machine m;
  PaletteModule palette(m);
  PaletteBlock dim{};
  dim[0] = 3;
  palette.WritePalette(dim);
  const uint64_t before = m.now_dots();
  palette.FadeOut(10);
  // Three passes, each a 10 ms pause on top of the block write.
  const uint64_t elapsed_us = (m.now_dots() - before) * 1'000'000 / pc::kDotClockHz;
  EXPECT_GE(elapsed_us, 30'000u);
  EXPECT_LT(elapsed_us, 3 * (10'000u + 4'000u + 2 * pc::kBiosWaitTickUs) + 5'000u);
}

}  // namespace
}  // namespace emag::vga
