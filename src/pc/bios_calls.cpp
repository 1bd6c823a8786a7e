/*
 * Packs typed arguments into a register set, passes it to one interrupt through Call and picks any
 * answer out of the returned set. No state is kept here between calls. Registers a function does
 * not name keep the defaults of Regs, which is how the cursor calls select page 0.
 */
#include "src/pc/bios_calls.h"

#include "src/pc/interrupt_call.h"

namespace emag::pc::bios {

namespace {
constexpr uint8_t kVideo = 0x10;
constexpr uint8_t kSystem = 0x15;
constexpr uint8_t kKeyboard = 0x16;

// Row 24 and column 79 give 184Fh, which DH and DL split again.
uint16_t HighLow(uint8_t high, uint8_t low) {
  return static_cast<uint16_t>(high << 8 | low);
}
}  // namespace

void SetVideoMode(Platform& platform, uint8_t mode) {
  Call(platform, kVideo, {.ax = mode});
}

void SetCursorShape(Platform& platform, uint16_t shape) {
  Call(platform, kVideo, {.ax = 0x0100, .cx = shape});
}

void SetCursorPosition(Platform& platform, uint8_t row, uint8_t column) {
  Call(platform, kVideo, {.ax = 0x0200, .dx = HighLow(row, column)});
}

CursorState ReadCursor(Platform& platform) {
  const Regs regs = Call(platform, kVideo, {.ax = 0x0300});
  return {regs.dh(), regs.dl(), regs.cx};
}

void SetBlink(Platform& platform, uint8_t bl) {
  Call(platform, kVideo, {.ax = 0x1003, .bx = bl});
}

void SetDacBlock(Platform& platform, uint8_t first, uint16_t count, const uint8_t* colours) {
  Call(platform, kVideo, {.ax = 0x1012, .bx = first, .cx = count, .source = colours});
}

void ReadDacBlock(Platform& platform, uint8_t first, uint16_t count, uint8_t* colours) {
  Call(platform, kVideo, {.ax = 0x1017, .bx = first, .cx = count, .target = colours});
}

void LoadUserFont(Platform& platform, const uint8_t* glyphs, uint16_t count, uint8_t first,
                  uint8_t bytes_per_glyph, uint8_t block) {
  Call(platform, kVideo,
       {.ax = 0x1110,
        .bx = HighLow(bytes_per_glyph, block),
        .cx = count,
        .dx = first,
        .source = glyphs});
}

uint16_t AlternateSelect(Platform& platform, uint16_t bx) {
  return Call(platform, kVideo, {.ax = 0x1200, .bx = bx}).bx;
}

// BH goes in as FFh, which no EGA BIOS answers, so an unchanged BX shows that the service is
// absent.
uint16_t EgaInformation(Platform& platform) {
  return AlternateSelect(platform, 0xFF10);
}

// The 32-bit count travels in CX:DX: 100000 (186A0h) becomes CX = 1, DX = 86A0h.
void Wait(Platform& platform, uint32_t microseconds) {
  Call(platform, kSystem,
       {.ax = 0x8600,
        .cx = static_cast<uint16_t>(microseconds >> 16),
        .dx = static_cast<uint16_t>(microseconds & 0xFFFF)});
}

void DesqviewPause(Platform& platform) {
  Call(platform, kSystem, {.ax = 0x1000});
}

uint16_t ReadKey(Platform& platform) {
  return Call(platform, kKeyboard, {.ax = 0x1000}).ax;
}

// On Machine, a second check in a row that finds the buffer empty advances to the next frame, so a
// polling loop can see new keys.
bool KeyWaiting(Platform& platform) {
  return !Call(platform, kKeyboard, {.ax = 0x1100}).zero;
}

}  // namespace emag::pc::bios
