// The VGA's registers as the reference manuals name them: the index of each register and the
// fields inside it, for the adapter, the scan-out and the BIOS to share. Ports and indices are
// the hardware's; a field is a mask of the register's bits (kMask for a number, a single bit
// for a flag).
#pragma once

#include <cstdint>

namespace emag::pc {

// Ports.
namespace port {
inline constexpr uint16_t kAttributeAddress = 0x3C0;  // index and data, by the flip-flop
inline constexpr uint16_t kAttributeDataRead = 0x3C1;
inline constexpr uint16_t kMiscOutputWrite = 0x3C2;
inline constexpr uint16_t kSequencerIndex = 0x3C4;
inline constexpr uint16_t kSequencerData = 0x3C5;
inline constexpr uint16_t kDacReadIndex = 0x3C7;  // write: read index; read: DAC state
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kMiscOutputRead = 0x3CC;
inline constexpr uint16_t kGraphicsIndex = 0x3CE;
inline constexpr uint16_t kGraphicsData = 0x3CF;
inline constexpr uint16_t kCrtcIndex = 0x3D4;
inline constexpr uint16_t kCrtcData = 0x3D5;
inline constexpr uint16_t kModeControl = 0x3D8;  // the CGA's mode control register
inline constexpr uint16_t kInputStatus1 = 0x3DA;
}  // namespace port

// Input status 1 (3DAh).
namespace input_status {
inline constexpr uint8_t kDisplayDisabled = 0x01;  // in a retrace, horizontal or vertical
inline constexpr uint8_t kVerticalRetrace = 0x08;
}  // namespace input_status

// CRT controller registers (3D4h index, 3D5h data).
namespace crtc {
inline constexpr uint8_t kHorizontalTotal = 0x00;
inline constexpr uint8_t kHorizontalDisplayEnd = 0x01;  // columns - 1
inline constexpr uint8_t kOverflow = 0x07;
inline constexpr uint8_t kPresetRowScan = 0x08;
inline constexpr uint8_t kMaximumScanLine = 0x09;
inline constexpr uint8_t kCursorStart = 0x0A;
inline constexpr uint8_t kCursorEnd = 0x0B;
inline constexpr uint8_t kStartAddressHigh = 0x0C;
inline constexpr uint8_t kStartAddressLow = 0x0D;
inline constexpr uint8_t kCursorLocationHigh = 0x0E;
inline constexpr uint8_t kCursorLocationLow = 0x0F;
inline constexpr uint8_t kVerticalRetraceEnd = 0x11;
inline constexpr uint8_t kOffset = 0x13;  // the row pitch in words (cells / 2)
inline constexpr uint8_t kLineCompare = 0x18;
inline constexpr uint8_t kCount = 0x19;

// CR07 Overflow.
namespace overflow {
inline constexpr uint8_t kLineCompare8 = 0x10;  // bit 8 of the line compare
}
// CR08 Preset Row Scan.
namespace preset_row_scan {
inline constexpr uint8_t kRowScanMask = 0x1F;  // the row scan of the frame's first line
inline constexpr uint8_t kBytePanningMask = 0x60;
}  // namespace preset_row_scan
// CR09 Maximum Scan Line.
namespace maximum_scan_line {
inline constexpr uint8_t kMask = 0x1F;          // the character height - 1
inline constexpr uint8_t kLineCompare9 = 0x40;  // bit 9 of the line compare
}  // namespace maximum_scan_line
// CR0A Cursor Start.
namespace cursor_start {
inline constexpr uint8_t kMask = 0x1F;  // the cursor's first scan line
inline constexpr uint8_t kCursorDisable = 0x20;
}  // namespace cursor_start
// CR0B Cursor End.
namespace cursor_end {
inline constexpr uint8_t kMask = 0x1F;  // the cursor's last scan line
}
// CR11 Vertical Retrace End.
namespace vertical_retrace_end {
inline constexpr uint8_t kProtect = 0x80;  // CR00-CR07 ignore writes (but line compare bit 8)
}
}  // namespace crtc

// Attribute controller registers (3C0h).
namespace attr {
inline constexpr uint8_t kModeControl = 0x10;
inline constexpr uint8_t kOverscan = 0x11;
inline constexpr uint8_t kColorPlaneEnable = 0x12;
inline constexpr uint8_t kHorizontalPelPanning = 0x13;
inline constexpr uint8_t kColorSelect = 0x14;
inline constexpr uint8_t kCount = 0x15;

// The attribute address (3C0h written as an index).
namespace address {
inline constexpr uint8_t kIndexMask = 0x1F;
inline constexpr uint8_t kPaletteAddressSource = 0x20;  // set: the screen shows; clear: overscan
}  // namespace address
// AR00-AR0F Palette: the 6-bit colour an attribute colour selects.
inline constexpr uint8_t kPaletteMask = 0x3F;
// AR10 Attribute Mode Control.
namespace mode_control {
inline constexpr uint8_t kLineGraphics = 0x04;  // 9-dot cells: C0h-DFh repeat column 8 in 9
inline constexpr uint8_t kBlinkEnable = 0x08;   // attribute bit 7 blinks, else bright background
inline constexpr uint8_t kPelPanningCompatibility = 0x20;  // the split's lower part is not panned
inline constexpr uint8_t kPaletteBits54Select = 0x80;      // DAC bits 4-5 from AR14 bits 0-1
}  // namespace mode_control
// AR12 Color Plane Enable.
namespace color_plane_enable {
inline constexpr uint8_t kMask = 0x0F;
}
// AR13 Horizontal Pel Panning.
namespace pel_panning {
inline constexpr uint8_t kMask = 0x0F;
}
// AR14 Color Select.
namespace color_select {
inline constexpr uint8_t kBits54Mask = 0x03;  // DAC bits 4-5, with AR10 bit 7
inline constexpr uint8_t kBits76Mask = 0x0C;  // DAC bits 6-7
}  // namespace color_select
}  // namespace attr

// Sequencer registers (3C4h index, 3C5h data).
namespace seq {
inline constexpr uint8_t kClockingMode = 0x01;
// SR01 Clocking Mode.
namespace clocking_mode {
inline constexpr uint8_t kEightDotCells = 0x01;  // 8 pixels a cell, else 9
inline constexpr uint8_t kScreenOff = 0x20;
}  // namespace clocking_mode
}  // namespace seq

// Graphics controller registers (3CEh index, 3CFh data).
namespace gc {
inline constexpr uint8_t kMiscellaneous = 0x06;
namespace miscellaneous {
inline constexpr uint8_t kGraphicsMode = 0x01;  // set: graphics, else text
}
}  // namespace gc

// The DAC's colour values (3C9h): 6 bits each.
inline constexpr uint8_t kDacValueMask = 0x3F;

// The CGA mode control register (3D8h), decoded by an adapter without an EGA BIOS.
namespace cga_mode_control {
inline constexpr uint8_t kBlinkEnable = 0x20;
}

}  // namespace emag::pc
