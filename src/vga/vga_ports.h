// The VGA ports and registers the program writes, under the program's own names, as a DOS
// program keeps its own constants for the hardware it programs.
#pragma once

#include <cstdint>

namespace emag::vga {

inline constexpr uint16_t kInputStatus1Port = 0x3DA;  // colour; the CRTC port + 6
inline constexpr uint8_t kVerticalRetraceBit = 0x08;  // of input status 1

inline constexpr uint16_t kCrtcIndexPort = 0x3D4;
inline constexpr uint16_t kCrtcDataPort = 0x3D5;
inline constexpr uint8_t kCrtcOverflow = 0x07;  // bit 4: line compare bit 8
inline constexpr uint8_t kCrtcPresetRowScan = 0x08;
inline constexpr uint8_t kCrtcMaximumScanLine = 0x09;  // bit 6: line compare bit 9
inline constexpr uint8_t kCrtcStartAddressHigh = 0x0C;
inline constexpr uint8_t kCrtcStartAddressLow = 0x0D;
inline constexpr uint8_t kCrtcLineCompare = 0x18;

// Written to 3C0h as an index: horizontal pel panning, with the palette address source bit
// set so that the screen stays on.
inline constexpr uint8_t kAttributePelPanning = 0x13;
inline constexpr uint8_t kAttributeScreenOn = 0x20;

inline constexpr uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDacDataPort = 0x3C9;

}  // namespace emag::vga
