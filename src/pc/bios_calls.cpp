#include "src/pc/bios_calls.h"

namespace emag::pc::bios {

namespace {
constexpr uint8_t kVideo = 0x10;
constexpr uint8_t kSystem = 0x15;
constexpr uint8_t kKeyboard = 0x16;

Regs Call(Platform& platform, uint8_t vector, Regs regs) {
  platform.Int(vector, regs);
  return regs;
}
}  // namespace

void SetVideoMode(Platform& platform, uint8_t mode) {
  Regs regs;
  regs.ax = mode;
  Call(platform, kVideo, regs);
}

void SetCursorShape(Platform& platform, uint16_t shape) {
  Regs regs;
  regs.ax = 0x0100;
  regs.cx = shape;
  Call(platform, kVideo, regs);
}

void SetCursorPosition(Platform& platform, uint8_t row, uint8_t column) {
  Regs regs;
  regs.ax = 0x0200;
  regs.set_dh(row);
  regs.set_dl(column);
  Call(platform, kVideo, regs);
}

CursorState ReadCursor(Platform& platform) {
  Regs regs;
  regs.ax = 0x0300;
  regs = Call(platform, kVideo, regs);
  return {regs.dh(), regs.dl(), regs.cx};
}

void SetBlink(Platform& platform, uint8_t bl) {
  Regs regs;
  regs.ax = 0x1003;
  regs.bx = bl;
  Call(platform, kVideo, regs);
}

void SetDacBlock(Platform& platform, uint8_t first, uint16_t count, const uint8_t* colours) {
  Regs regs;
  regs.ax = 0x1012;
  regs.bx = first;
  regs.cx = count;
  regs.source = colours;
  Call(platform, kVideo, regs);
}

void ReadDacBlock(Platform& platform, uint8_t first, uint16_t count, uint8_t* colours) {
  Regs regs;
  regs.ax = 0x1017;
  regs.bx = first;
  regs.cx = count;
  regs.target = colours;
  Call(platform, kVideo, regs);
}

void LoadUserFont(Platform& platform, const uint8_t* glyphs, uint16_t count, uint8_t first,
                  uint8_t bytes_per_glyph, uint8_t block) {
  Regs regs;
  regs.ax = 0x1110;
  regs.set_bh(bytes_per_glyph);
  regs.set_bl(block);
  regs.cx = count;
  regs.dx = first;
  regs.source = glyphs;
  Call(platform, kVideo, regs);
}

uint16_t AlternateSelect(Platform& platform, uint16_t bx) {
  Regs regs;
  regs.ax = 0x1200;
  regs.bx = bx;
  return Call(platform, kVideo, regs).bx;
}

uint16_t EgaInformation(Platform& platform) {
  return AlternateSelect(platform, 0xFF10);
}

void Wait(Platform& platform, uint32_t microseconds) {
  Regs regs;
  regs.ax = 0x8600;
  regs.cx = static_cast<uint16_t>(microseconds >> 16);
  regs.dx = static_cast<uint16_t>(microseconds & 0xFFFF);
  Call(platform, kSystem, regs);
}

void DesqviewPause(Platform& platform) {
  Regs regs;
  regs.ax = 0x1000;
  Call(platform, kSystem, regs);
}

uint16_t ReadKey(Platform& platform) {
  Regs regs;
  regs.ax = 0x1000;
  return Call(platform, kKeyboard, regs).ax;
}

bool KeyWaiting(Platform& platform) {
  Regs regs;
  regs.ax = 0x1100;
  return !Call(platform, kKeyboard, regs).zero;
}

}  // namespace emag::pc::bios
