#include "src/vga/scroll.h"

#include "src/pc/memory.h"
#include "src/vga/display.h"
#include "src/vga/vga_ports.h"

namespace emag::vga {
namespace {

// One CRT controller register as an index/data pair in a single 16-bit output.
void WriteCrtc(pc::Platform& platform, uint16_t index_port, uint8_t index, uint8_t value) {
  platform.Out16(index_port, static_cast<uint16_t>(index | (value << 8)));
}

}  // namespace

ViewOriginRegisters ComputeViewOrigin(uint8_t video_mode, bool vga_active, uint8_t char_height,
                                      uint16_t bytes_per_row, uint16_t x, uint16_t y) {
  ViewOriginRegisters r;
  uint16_t column = 0;
  if (video_mode > 7 || (video_mode < 7 && !vga_active)) {
    column = static_cast<uint16_t>(x / 8);
    r.pel_panning = static_cast<uint8_t>(x % 8);
  } else {
    // 9-dot cells: code 8 is no shift, codes 0 to 7 shift by 1 to 8 pixels.
    column = static_cast<uint16_t>(x / 9);
    const uint16_t remainder = x % 9;
    r.pel_panning = static_cast<uint8_t>(remainder == 0 ? 8 : remainder - 1);
  }
  if (video_mode <= 7) {
    // A character height of 0 is outside what the BIOS sets; it is read as one scan line a row
    // rather than divided by.
    const uint16_t height = char_height == 0 ? 1 : char_height;
    const uint16_t row = static_cast<uint16_t>(y / height);
    r.preset_row_scan = static_cast<uint8_t>(y % height);
    r.start_address = static_cast<uint16_t>(row * bytes_per_row / 2 + column);
  } else {
    r.start_address = static_cast<uint16_t>(y * bytes_per_row + column);
    r.preset_row_scan = 0;
  }
  return r;
}

void ScrollModule::SetViewOrigin(uint16_t x, uint16_t y) {
  pc::Memory& memory = platform_.memory();
  const uint8_t mode = memory.Read8(pc::kBiosDataSegment, pc::bda::kVideoMode);
  const bool vga_active = (memory.Read8(pc::kBiosDataSegment, pc::bda::kVgaFlags) & 1) != 0;
  const uint8_t height = memory.Read8(pc::kBiosDataSegment, pc::bda::kCharHeight);
  const ViewOriginRegisters r = ComputeViewOrigin(mode, vga_active, height, BytesPerRow, x, y);

  const uint16_t crtc_port = memory.Read16(pc::kBiosDataSegment, pc::bda::kCrtcPort);
  const uint16_t status_port = static_cast<uint16_t>(crtc_port + 6);
  // 3C0h for colour and mono alike: the attribute controller sits at xxC0h of the CRTC's page.
  const uint16_t attribute_port = static_cast<uint16_t>((crtc_port & 0xFF00) | 0xC0);

  // Into a retrace and out of it: the start address goes in during the display period, so the
  // retrace that follows latches it.
  WaitWhileRetraceIs(platform_, status_port, false);
  WaitWhileRetraceIs(platform_, status_port, true);
  platform_.Cli();
  WriteCrtc(platform_, crtc_port, kCrtcStartAddressHigh,
            static_cast<uint8_t>(r.start_address >> 8));
  WriteCrtc(platform_, crtc_port, kCrtcStartAddressLow,
            static_cast<uint8_t>(r.start_address & 0xFF));
  platform_.Sti();

  // The read that sees the retrace begin also resets the attribute flip-flop, so the two
  // writes to 3C0h below land as index and data; no other read of the status port may come
  // in between.
  WaitWhileRetraceIs(platform_, status_port, false);
  platform_.Cli();
  WriteCrtc(platform_, crtc_port, kCrtcPresetRowScan, r.preset_row_scan);
  // Index 13h with the palette address source bit set, so the screen stays on.
  platform_.Out8(attribute_port, kAttributePelPanning | kAttributeScreenOn);
  platform_.Out8(attribute_port, r.pel_panning);
  platform_.Sti();
}

void ScrollModule::SetSplitLine(uint16_t line) {
  // Returns at once when a retrace is already in progress.
  WaitWhileRetraceIs(platform_, kInputStatus1Port, false);
  WriteCrtc(platform_, kCrtcIndexPort, kCrtcLineCompare, static_cast<uint8_t>(line & 0xFF));

  // Bit 8 of the line sits in bit 4 of the overflow register, bit 9 in bit 6 of the maximum
  // scan line register; their other bits stay as they are.
  platform_.Out8(kCrtcIndexPort, kCrtcOverflow);
  uint8_t overflow = platform_.In8(kCrtcDataPort);
  overflow = static_cast<uint8_t>((overflow & ~0x10) | (((line >> 8) & 1) << 4));
  platform_.Out8(kCrtcDataPort, overflow);

  platform_.Out8(kCrtcIndexPort, kCrtcMaximumScanLine);
  uint8_t max_scan = platform_.In8(kCrtcDataPort);
  max_scan = static_cast<uint8_t>((max_scan & ~0x40) | (((line >> 9) & 1) << 6));
  platform_.Out8(kCrtcDataPort, max_scan);
}

}  // namespace emag::vga
