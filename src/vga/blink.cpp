#include "src/vga/blink.h"

#include "src/pc/memory.h"
#include "src/pc/regs.h"

namespace emag::vga {

bool HasEgaOrBetter(pc::Machine& machine) {
  pc::Regs regs;
  regs.ax = 0x1200;  // int 10h AH=12h BL=10h: EGA information
  regs.bx = 0xFF10;
  machine.Int(0x10, regs);
  return (regs.bx & 0xFEFC) == 0;
}

void SetBlinkBios(pc::Machine& machine, uint8_t bl) {
  pc::Regs regs;
  regs.ax = 0x1003;  // int 10h AX=1003h: blink or background intensity
  regs.bx = bl;
  machine.Int(0x10, regs);
}

void SetBlinkPort(pc::Machine& machine, bool on) {
  constexpr uint8_t kBlinkBit = 0x20;
  pc::Memory& memory = machine.memory();
  // Interrupts stay off from reading the BIOS copy to storing it back, so the register and its
  // copy never disagree where an interrupt handler could see them.
  machine.Cli();
  uint8_t mode_control = memory.Read8(pc::kBiosDataSegment, pc::bda::kModeControl);
  mode_control =
      static_cast<uint8_t>(on ? (mode_control | kBlinkBit) : (mode_control & ~kBlinkBit));
  const uint16_t port =
      static_cast<uint16_t>(memory.Read16(pc::kBiosDataSegment, pc::bda::kCrtcPort) + 4);
  machine.Out8(port, mode_control);
  memory.Write8(pc::kBiosDataSegment, pc::bda::kModeControl, mode_control);
  machine.Sti();
}

void BrightBackground(pc::Machine& machine) {
  if (HasEgaOrBetter(machine)) {
    SetBlinkBios(machine, 0);
  } else {
    SetBlinkPort(machine, false);
  }
}

}  // namespace emag::vga
