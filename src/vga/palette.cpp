#include "src/vga/palette.h"

#include "src/pc/bios_calls.h"
#include "src/vga/display.h"

namespace emag::vga {

PaletteModule::PaletteModule(pc::Platform& platform) : platform_(platform) {
  ReadPalette(SavedPalette);
  WorkPalette = SavedPalette;
}

void PaletteModule::ReadPalette(PaletteBlock& p) {
  pc::bios::ReadDacBlock(platform_, 0, 256, p.data());
}

void PaletteModule::WritePalette(const PaletteBlock& p) {
  pc::bios::SetDacBlock(platform_, 0, 256, p.data());
}

void PaletteModule::FadeOut(uint16_t ms) {
  ReadPalette(SavedPalette);
  WorkPalette = SavedPalette;
  uint16_t sum = 0;
  do {
    sum = 0;
    for (uint8_t& component : WorkPalette) {
      if (component > 0) --component;
      sum = static_cast<uint16_t>(sum + component);
    }
    WritePalette(WorkPalette);
    if (ms != 0) WaitMs(platform_, ms);
  } while (sum != 0);
}

void PaletteModule::FadeIn(uint16_t ms) {
  bool done = true;
  do {
    done = true;
    for (size_t i = 0; i < WorkPalette.size(); ++i) {
      if (WorkPalette[i] < SavedPalette[i]) {
        ++WorkPalette[i];
        done = false;
      }
    }
    WritePalette(WorkPalette);
    if (ms != 0) WaitMs(platform_, ms);
  } while (!done);
  WritePalette(SavedPalette);
}

}  // namespace emag::vga
