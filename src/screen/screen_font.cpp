#include "src/screen/screen_font.h"

#include "src/pc/bios_calls.h"

namespace emag::screen {

void InstallScreenFont(pc::Platform& platform) {
  // 256 glyphs of 16 bytes from character 0 on, into character generator block 0.
  pc::bios::LoadUserFont(platform, ScreenFont.data(), 256, 0, 16, 0);
}

}  // namespace emag::screen
