#include "src/vga/blink.h"

#include "src/pc/bios_calls.h"
#include "src/pc/memory.h"

namespace emag::vga {

bool HasEgaOrBetter(pc::Platform& platform) {
  // A BIOS without the service leaves BX as it was.
  return (pc::bios::EgaInformation(platform) & 0xFEFC) == 0;
}

void SetBlinkBios(pc::Platform& platform, uint8_t bl) {
  pc::bios::SetBlink(platform, bl);
}

void SetBlinkPort(pc::Platform& platform, bool on) {
  constexpr uint8_t kBlinkBit = 0x20;
  pc::Memory& memory = platform.memory();
  // Interrupts stay off from reading the BIOS copy to storing it back, so the register and its
  // copy never disagree where an interrupt handler could see them.
  platform.Cli();
  uint8_t mode_control = memory.Read8(pc::kBiosDataSegment, pc::bda::kModeControl);
  mode_control =
      static_cast<uint8_t>(on ? (mode_control | kBlinkBit) : (mode_control & ~kBlinkBit));
  const uint16_t port =
      static_cast<uint16_t>(memory.Read16(pc::kBiosDataSegment, pc::bda::kCrtcPort) + 4);
  platform.Out8(port, mode_control);
  memory.Write8(pc::kBiosDataSegment, pc::bda::kModeControl, mode_control);
  platform.Sti();
}

void BrightBackground(pc::Platform& platform) {
  if (HasEgaOrBetter(platform)) {
    SetBlinkBios(platform, 0);
  } else {
    SetBlinkPort(platform, false);
  }
}

}  // namespace emag::vga
