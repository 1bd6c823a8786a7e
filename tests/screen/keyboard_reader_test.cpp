// Keys through the BIOS, and the idle call made while none is waiting.
#include <gtest/gtest.h>

#include "src/pc/host.h"
#include "src/pc/machine.h"
#include "src/screen/console_objects.h"

namespace emag::screen {
namespace {

// Types one key at the start of frame `at_frame`.
class TypingHost : public pc::Host {
 public:
  TypingHost(uint64_t at_frame, uint16_t key) : at_frame_(at_frame), key_(key) {}
  void OnFrameBoundary(pc::Machine& machine, uint64_t frame) override {
    if (frame == at_frame_) machine.keyboard().Push(key_);
  }

 private:
  uint64_t at_frame_;
  uint16_t key_;
};

TEST(KeyboardReader, ReturnsKeyWordsWhole) {
  pc::Machine machine;
  const uint8_t kind = 0;
  KeyboardReader reader(machine, kind);
  const uint16_t keys[] = {0x1C0D, 0x011B, 0x3C00, 0x4800, 0x48E0, 0xE00D};
  for (const uint16_t key : keys) machine.keyboard().Push(key);
  for (const uint16_t key : keys) {
    ASSERT_TRUE(reader.KeyPressed());
    ASSERT_TRUE(reader.KeyPressed());  // looking leaves the key where it is
    EXPECT_EQ(reader.ReadKey(), key);
  }
  EXPECT_FALSE(reader.KeyPressed());
}

TEST(KeyboardReader, WaitsFrameByFrameForAKey) {
  pc::Machine machine;
  TypingHost host(5, 0x011B);
  machine.SetHost(&host);
  const uint8_t kind = 0;
  KeyboardReader reader(machine, kind);
  EXPECT_EQ(reader.ReadKey(), 0x011B);
  EXPECT_EQ(machine.frame(), 5u);
}

// Each environment's idle service gives up the rest of the frame; with the environment
// absent the same call is answered at once, so the clock shows which service was called.
TEST(GiveTimeSlice, CallsTheServiceOfTheEnvironmentFound) {
  struct Case {
    uint8_t kind;
    bool pc::Environments::*environment;
  };
  const Case cases[] = {{1, &pc::Environments::desqview},
                        {2, &pc::Environments::doubledos},
                        {3, &pc::Environments::windows_enhanced},
                        {4, &pc::Environments::os2},
                        {5, &pc::Environments::netware}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.kind});
    pc::MachineConfig config;
    config.environments.*c.environment = true;
    pc::Machine with(config);
    with.Advance(100);
    GiveTimeSlice(with, c.kind);
    EXPECT_EQ(with.frame(), 1u);

    pc::Machine without;
    without.Advance(100);
    GiveTimeSlice(without, c.kind);
    EXPECT_EQ(without.frame(), 0u);
  }
  pc::Machine plain;
  plain.Advance(100);
  GiveTimeSlice(plain, 0);  // int 28h, the DOS idle call
  EXPECT_EQ(plain.frame(), 1u);
}

}  // namespace
}  // namespace emag::screen
