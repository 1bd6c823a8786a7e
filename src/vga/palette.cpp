#include "src/vga/palette.h"

#include "src/pc/regs.h"
#include "src/vga/display.h"

namespace emag::vga {

PaletteModule::PaletteModule(pc::Machine& machine) : machine_(machine) {
  ReadPalette(SavedPalette);
  WorkPalette = SavedPalette;
}

void PaletteModule::ReadPalette(PaletteBlock& p) {
  pc::Regs regs;
  regs.ax = 0x1017;  // int 10h AX=1017h: read a block of DAC registers
  regs.bx = 0;
  regs.cx = 256;
  regs.buffer = p.data();
  machine_.Int(0x10, regs);
}

void PaletteModule::WritePalette(const PaletteBlock& p) {
  // The BIOS only reads the table it is given.
  PaletteBlock copy = p;
  pc::Regs regs;
  regs.ax = 0x1012;  // int 10h AX=1012h: set a block of DAC registers
  regs.bx = 0;
  regs.cx = 256;
  regs.buffer = copy.data();
  machine_.Int(0x10, regs);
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
    if (ms != 0) WaitMs(machine_, ms);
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
    if (ms != 0) WaitMs(machine_, ms);
  } while (!done);
  WritePalette(SavedPalette);
}

}  // namespace emag::vga
