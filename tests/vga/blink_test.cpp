// Bright backgrounds on both kinds of adapter.
#include "src/vga/blink.h"

#include <gtest/gtest.h>

#include "src/pc/machine.h"
#include "src/pc/memory.h"
#include "src/pc/vga.h"

namespace emag::vga {
namespace {

uint8_t ModeControlCopy(const pc::Machine& m) {
  return m.memory().Read8(pc::kBiosDataSegment, pc::bda::kModeControl);
}

TEST(BrightBackground, OnAVgaGoesThroughTheBios) {
  pc::Machine m;
  EXPECT_TRUE(HasEgaOrBetter(m));
  const uint8_t copy = ModeControlCopy(m);
  const uint8_t port = m.vga().mode_control();
  BrightBackground(m);
  EXPECT_FALSE(m.vga().blink_enabled());
  EXPECT_EQ(m.vga().attribute_registers()[pc::attr::kModeControl] & 0x08, 0);
  // The BIOS path leaves the CGA register alone.
  EXPECT_EQ(m.vga().mode_control(), port);
  EXPECT_EQ(ModeControlCopy(m) & ~0x20, copy & ~0x20);
  SetBlinkBios(m, 1);
  EXPECT_TRUE(m.vga().blink_enabled());
}

TEST(BrightBackground, WithoutAnEgaBiosWritesTheModeControlRegister) {
  pc::MachineConfig config;
  config.ega_bios = false;
  pc::Machine m(config);
  EXPECT_FALSE(HasEgaOrBetter(m));
  ASSERT_TRUE(m.vga().blink_enabled());
  BrightBackground(m);
  EXPECT_FALSE(m.vga().blink_enabled());
  EXPECT_EQ(m.vga().mode_control(), 0x09);
  EXPECT_EQ(ModeControlCopy(m), 0x09);
  SetBlinkPort(m, true);
  EXPECT_TRUE(m.vga().blink_enabled());
  EXPECT_EQ(ModeControlCopy(m), 0x29);
}

}  // namespace
}  // namespace emag::vga
