// The BIOS services a program calls, as typed functions. Each loads the registers as the
// program's own code would, raises the interrupt and reads the answer from the registers, so
// the machine serves them exactly as it serves any other caller (costs included).
#pragma once

#include <cstdint>

#include "src/pc/platform.h"

namespace emag::pc::bios {

// int 10h AH=00h: set video mode `mode` (bit 7: keep the screen's memory).
void SetVideoMode(Platform& platform, uint8_t mode);

// int 10h AH=01h: set the cursor shape, start line in the high byte (bit 5: no cursor), end
// line in the low byte.
void SetCursorShape(Platform& platform, uint16_t shape);

// int 10h AH=02h: set the cursor position of page 0, both from 0.
void SetCursorPosition(Platform& platform, uint8_t row, uint8_t column);

struct CursorState {
  uint8_t row = 0;  // from 0
  uint8_t column = 0;
  uint16_t shape = 0;
};
// int 10h AH=03h: read the cursor position and shape of page 0.
CursorState ReadCursor(Platform& platform);

// int 10h AX=1003h: attribute bit 7 blinks (BL = 1) or selects bright backgrounds (BL = 0),
// through bit 3 of the attribute controller's mode control register (AR10); port 3D8h and its
// BIOS copy at 0040:0065 stay as they are.
void SetBlink(Platform& platform, uint8_t bl);

// int 10h AX=1012h: set `count` DAC registers from `first` on, three bytes (red, green, blue;
// 0-63) each from `colours`.
void SetDacBlock(Platform& platform, uint8_t first, uint16_t count, const uint8_t* colours);

// int 10h AX=1017h: read `count` DAC registers from `first` on into `colours`.
void ReadDacBlock(Platform& platform, uint8_t first, uint16_t count, uint8_t* colours);

// int 10h AX=1110h: load `count` glyphs of `bytes_per_glyph` bytes from character `first` on
// into character generator block `block` and set the character height to match.
void LoadUserFont(Platform& platform, const uint8_t* glyphs, uint16_t count, uint8_t first,
                  uint8_t bytes_per_glyph, uint8_t block);

// int 10h AH=12h: alternate select, the subfunction in BL; returns BX as the BIOS leaves it.
uint16_t AlternateSelect(Platform& platform, uint16_t bx);
// int 10h AH=12h BL=10h: EGA information. BX comes back FF10h from a BIOS without it; an EGA or
// VGA BIOS answers BH 0 (colour) or 1 (mono) and BL 0-3 (its memory).
uint16_t EgaInformation(Platform& platform);

// int 15h AH=86h: wait `microseconds`.
void Wait(Platform& platform, uint32_t microseconds);
// int 15h AX=1000h: DESQview's "give up the time slice".
void DesqviewPause(Platform& platform);

// int 16h AH=10h: read a key word from the enhanced keyboard, waiting for one.
uint16_t ReadKey(Platform& platform);
// int 16h AH=11h: whether a key word waits (ZF clear).
bool KeyWaiting(Platform& platform);

}  // namespace emag::pc::bios
