// The intro and exit screens: misc.dat record 1 rolled upward through its whole height, four
// scan lines a frame, before the menu screen, and record 2 left on the display at the end.
// Both records are raw screen memory, 160 bytes a row, placed from offset 0.
#pragma once

#include "src/data/dat_reader.h"
#include "src/pc/platform.h"
#include "src/screen/console_objects.h"
#include "src/vga/palette.h"
#include "src/vga/scroll.h"

namespace emag::driver {

struct IntroServices {
  pc::Platform& platform;
  data::DatReader& reader;
  vga::ScrollModule& scroll;
  vga::PaletteModule& palette;
  screen::KeyboardReader& keyboard;
};

// Expects mode 3, the palette faded to black and the cursor hidden. Fades the intro in, rolls
// it (an intro of 32000 bytes or more in two stages), waits for a key, fades out and puts the
// view back at scan line 0.
void PlayIntro(const IntroServices& services);
// Expects the same display state; copies the exit screen over what the mode set left and
// fades it in.
void ShowExitScreen(const IntroServices& services);

}  // namespace emag::driver
