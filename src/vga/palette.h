// The palette module: the whole 256-entry DAC read and written through the BIOS, and the fades
// to black and back that every screen change of the program goes through.
//
// The fades are paced by nothing but the BIOS palette calls (and an optional pause), never by
// the retrace: each pass writes all 256 entries in one call.
#pragma once

#include <array>
#include <cstdint>

#include "src/pc/platform.h"

namespace emag::vga {

// The 256 DAC entries in register order, three 6-bit bytes each: red, green, blue.
using PaletteBlock = std::array<uint8_t, 768>;

class PaletteModule {
 public:
  // The module's start-up: the palette found at program start becomes both blocks.
  explicit PaletteModule(pc::Platform& platform);

  void ReadPalette(PaletteBlock& p);
  void WritePalette(const PaletteBlock& p);
  // Saves the DAC in SavedPalette and lowers every component by one a pass until all are 0:
  // as many passes as the largest component, and at least one.
  void FadeOut(uint16_t ms);
  // Raises WorkPalette by one a pass towards SavedPalette until a pass changes nothing, then
  // writes SavedPalette itself, which also sets components that were above their target.
  void FadeIn(uint16_t ms);

  // The palette FadeIn ends on, refilled from the DAC by every FadeOut.
  PaletteBlock SavedPalette{};
  // The palette being faded.
  PaletteBlock WorkPalette{};

 private:
  pc::Platform& platform_;
};

}  // namespace emag::vga
