// The blink module: attribute bit 7 as a bright background instead of blinking. An EGA or VGA
// BIOS has a service for it; an older adapter is switched through its mode control register.
// A BIOS mode set turns blinking on again, so callers repeat BrightBackground after one.
#pragma once

#include <cstdint>

#include "src/pc/platform.h"

namespace emag::vga {

// Asks the BIOS for EGA information with BH preset to FFh: a BIOS without the service leaves
// BX at FF10h, an EGA or VGA BIOS returns BH 0 or 1 and BL 0 to 3.
bool HasEgaOrBetter(pc::Platform& platform);
// The BIOS's blink control: bl = 0 makes bit 7 the background intensity, 1 makes it blink.
void SetBlinkBios(pc::Platform& platform, uint8_t bl);
// Bit 5 of the mode control register (3D8h colour, 3B8h mono) and of its BIOS copy at
// 0040:0065, set for `on` and cleared otherwise.
void SetBlinkPort(pc::Platform& platform, bool on);
// Through the BIOS where it has the service, which on a VGA switches the attribute controller
// alone and leaves port 3D8h and its copy at 0040:0065 as they are; else through the port.
void BrightBackground(pc::Platform& platform);

}  // namespace emag::vga
