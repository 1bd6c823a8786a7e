// Small display services shared by the driver, the menu loop, the intro and the viewer: the
// retrace wait, the two cursor shapes, the millisecond pause and the BIOS mode set.
#pragma once

#include <cstdint>

#include "src/pc/platform.h"

namespace emag::vga {

// Busy-waits on the input status register at `status_port` for as long as its vertical
// retrace bit says `in_retrace`.
void WaitWhileRetraceIs(pc::Platform& platform, uint16_t status_port, bool in_retrace);
// Busy-waits on input status 1 while a retrace is in progress, then until the next one begins.
// Called during a retrace it waits for the next one.
void WaitRetrace(pc::Platform& platform);
// Cursor shape 2000h: the text cursor off.
void HideCursor(pc::Platform& platform);
// Cursor shape 0607h: scan lines 6 to 7.
void ShowCursor(pc::Platform& platform);
// A pause through the BIOS wait service; its result is not looked at.
void WaitMs(pc::Platform& platform, uint16_t ms);
// 80x25 colour text mode 3: the BIOS clears the text window and reloads the register set, the
// default palette and the built-in font, turning blinking back on and removing any split.
void SetTextMode(pc::Platform& platform);

}  // namespace emag::vga
