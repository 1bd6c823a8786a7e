// The two pieces of real-mode memory that the program addresses by segment: the colour text
// window at B800h and the BIOS data area at 0040h.
//
// The text window is 32 KB. Offsets are 16-bit, so they wrap at 64 KB; a write past the 32 KB
// of the window is dropped and a read there gives FFh, as on a bus with nothing behind it. The
// BIOS data area is the 256 bytes at 0040:0000. Any other segment has no memory behind it here:
// the program's own data is host memory and is reached through host pointers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace emag::pc {

inline constexpr uint16_t kTextSegment = 0xB800;
inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr size_t kTextWindowBytes = 32 * 1024;
inline constexpr size_t kBiosDataBytes = 256;

// Offsets into the BIOS data area (segment 0040h) that the machine keeps up to date.
namespace bda {
inline constexpr uint16_t kKeyboardHead = 0x1A;         // word: offset of the next key to read
inline constexpr uint16_t kKeyboardTail = 0x1C;         // word: offset of the next free slot
inline constexpr uint16_t kKeyboardBuffer = 0x1E;       // 16 words from 001Eh to 003Dh
inline constexpr uint16_t kVideoMode = 0x49;            // byte
inline constexpr uint16_t kColumns = 0x4A;              // word
inline constexpr uint16_t kPageSize = 0x4C;             // word
inline constexpr uint16_t kPageStart = 0x4E;            // word
inline constexpr uint16_t kCursorPositions = 0x50;      // 8 words, low byte column, high byte row
inline constexpr uint16_t kCursorShape = 0x60;          // word: end line in the low byte
inline constexpr uint16_t kActivePage = 0x62;           // byte
inline constexpr uint16_t kCrtcPort = 0x63;             // word: 3D4h colour, 3B4h mono
inline constexpr uint16_t kModeControl = 0x65;          // byte: copy of port 3D8h; bit 5 = blink
inline constexpr uint16_t kPalette = 0x66;              // byte: copy of port 3D9h
inline constexpr uint16_t kBreakFlag = 0x71;            // byte: bit 7 = Ctrl-Break seen
inline constexpr uint16_t kKeyboardBufferStart = 0x80;  // word
inline constexpr uint16_t kKeyboardBufferEnd = 0x82;    // word
inline constexpr uint16_t kRows = 0x84;                 // byte: rows on screen minus one
inline constexpr uint16_t kCharHeight = 0x85;           // word: scan lines per character
inline constexpr uint16_t kVideoControl = 0x87;         // byte
inline constexpr uint16_t kSwitches = 0x88;             // byte
inline constexpr uint16_t kVgaFlags = 0x89;             // byte: bit 0 = VGA active
}  // namespace bda

class Memory {
 public:
  uint8_t Read8(uint16_t segment, uint16_t offset) const;
  uint16_t Read16(uint16_t segment, uint16_t offset) const;  // little-endian, offsets wrap
  void Write8(uint16_t segment, uint16_t offset, uint8_t value);
  void Write16(uint16_t segment, uint16_t offset, uint16_t value);

  // Copies into the text window from a host buffer; bytes that would land past the window are
  // dropped. Offsets wrap at 16 bits as the 8086's do.
  void CopyToText(uint16_t offset, const uint8_t* source, size_t count);
  void FillText(uint16_t offset, uint8_t value, size_t count);

  // The text window as the adapter sees it (the scan-out reads it directly).
  const std::array<uint8_t, kTextWindowBytes>& text() const { return text_; }
  std::array<uint8_t, kTextWindowBytes>& text() { return text_; }
  const std::array<uint8_t, kBiosDataBytes>& bios_data() const { return bios_data_; }

 private:
  std::array<uint8_t, kTextWindowBytes> text_{};
  std::array<uint8_t, kBiosDataBytes> bios_data_{};
};

}  // namespace emag::pc
