// Bright backgrounds on both kinds of adapter.
#include "src/vga/blink.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/pc/machine.h"
#include "src/pc/memory.h"
#include "src/pc/platform.h"
#include "src/pc/vga.h"

namespace emag::vga {
namespace {

uint8_t ModeControlCopy(const pc::Machine& m) {
  return m.memory().Read8(pc::kBiosDataSegment, pc::bda::kModeControl);
}

// The machine as the program sees it, noting every port it writes.
class PortWatch : public pc::Platform {
 public:
  explicit PortWatch(pc::Machine& machine) : machine_(machine) {}
  void Int(uint8_t vector, pc::Regs& regs) override { machine_.Int(vector, regs); }
  uint8_t In8(uint16_t port) override { return machine_.In8(port); }
  uint16_t In16(uint16_t port) override { return machine_.In16(port); }
  void Out8(uint16_t port, uint8_t value) override {
    written.push_back(port);
    machine_.Out8(port, value);
  }
  void Out16(uint16_t port, uint16_t value) override {
    written.push_back(port);
    machine_.Out16(port, value);
  }
  void Cli() override { machine_.Cli(); }
  void Sti() override { machine_.Sti(); }
  pc::Memory& memory() override { return machine_.memory(); }
  pc::RunTime& run_time() override { return machine_.run_time(); }
  pc::Console& console() override { return machine_.console(); }

  std::vector<uint16_t> written;

 private:
  pc::Machine& machine_;
};

// The BIOS service switches the attribute controller only: the CGA register at 3D8h and its
// copy at 0040:0065 are not the VGA's.
TEST(BrightBackground, OnAVgaGoesThroughTheBiosAlone) {
  pc::Machine m;
  PortWatch program(m);
  EXPECT_TRUE(HasEgaOrBetter(program));
  const uint8_t copy = ModeControlCopy(m);
  BrightBackground(program);
  EXPECT_FALSE(m.vga().blink_enabled());
  EXPECT_EQ(m.vga().attribute_registers()[pc::attr::kModeControl] & 0x08, 0);
  EXPECT_EQ(program.written, std::vector<uint16_t>{});
  EXPECT_EQ(ModeControlCopy(m), copy);
  SetBlinkBios(program, 1);
  EXPECT_TRUE(m.vga().blink_enabled());
  EXPECT_EQ(ModeControlCopy(m), copy);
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
