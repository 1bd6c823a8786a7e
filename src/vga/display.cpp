#include "src/vga/display.h"

#include "src/pc/bios_calls.h"
#include "src/vga/vga_ports.h"

namespace emag::vga {

void WaitWhileRetraceIs(pc::Platform& platform, uint16_t status_port, bool in_retrace) {
  while (((platform.In8(status_port) & kVerticalRetraceBit) != 0) == in_retrace) {
  }
}

void WaitRetrace(pc::Platform& platform) {
  WaitWhileRetraceIs(platform, kInputStatus1Port, true);
  WaitWhileRetraceIs(platform, kInputStatus1Port, false);
}

void HideCursor(pc::Platform& platform) {
  pc::bios::SetCursorShape(platform, 0x2000);  // CH bit 5: no cursor
}

void ShowCursor(pc::Platform& platform) {
  pc::bios::SetCursorShape(platform, 0x0607);
}

void WaitMs(pc::Platform& platform, uint16_t ms) {
  const uint32_t microseconds = static_cast<uint32_t>(ms) * 1000u;
  pc::bios::Wait(platform, microseconds);
}

void SetTextMode(pc::Platform& platform) {
  pc::bios::SetVideoMode(platform, 0x03);
}

}  // namespace emag::vga
