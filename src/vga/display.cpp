#include "src/vga/display.h"

#include "src/pc/regs.h"
#include "src/vga/vga_ports.h"

namespace emag::vga {

void WaitWhileRetraceIs(pc::Machine& machine, uint16_t status_port, bool in_retrace) {
  while (((machine.In8(status_port) & kVerticalRetraceBit) != 0) == in_retrace) {
  }
}

void WaitRetrace(pc::Machine& machine) {
  WaitWhileRetraceIs(machine, kInputStatus1Port, true);
  WaitWhileRetraceIs(machine, kInputStatus1Port, false);
}

void HideCursor(pc::Machine& machine) {
  pc::Regs regs;
  regs.ax = 0x0100;  // int 10h AH=01h: set cursor shape
  regs.cx = 0x2000;  // CH bit 5: no cursor
  machine.Int(0x10, regs);
}

void ShowCursor(pc::Machine& machine) {
  pc::Regs regs;
  regs.ax = 0x0100;  // int 10h AH=01h: set cursor shape
  regs.cx = 0x0607;
  machine.Int(0x10, regs);
}

void WaitMs(pc::Machine& machine, uint16_t ms) {
  const uint32_t microseconds = static_cast<uint32_t>(ms) * 1000u;
  pc::Regs regs;
  regs.ax = 0x8600;  // int 15h AH=86h: wait CX:DX microseconds
  regs.cx = static_cast<uint16_t>(microseconds >> 16);
  regs.dx = static_cast<uint16_t>(microseconds & 0xFFFF);
  machine.Int(0x15, regs);
}

void SetTextMode(pc::Machine& machine) {
  pc::Regs regs;
  regs.ax = 0x0003;  // int 10h AH=00h: set video mode 3
  machine.Int(0x10, regs);
}

}  // namespace emag::vga
