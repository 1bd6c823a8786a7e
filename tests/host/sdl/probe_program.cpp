#include "tests/host/sdl/probe_program.h"

#include <cstdio>
#include <string>

namespace emag::host::sdl::testing {
namespace {

void Write(pc::Machine& machine, int row, int column, const std::string& text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto offset =
        static_cast<uint16_t>((row - 1) * 160 + (column - 1 + static_cast<int>(i)) * 2);
    machine.memory().Write8(pc::kTextSegment, offset, static_cast<uint8_t>(text[i]));
    machine.memory().Write8(pc::kTextSegment, static_cast<uint16_t>(offset + 1), attribute);
  }
}

}  // namespace

void ProbeProgram(pc::Machine& machine) {
  pc::Regs regs;
  regs.ax = 0x0100;  // int 10h, AH=01h: cursor shape 2000h hides it
  regs.cx = 0x2000;
  machine.Int(0x10, regs);
  regs = {};
  regs.ax = 0x1003;  // int 10h, AX=1003h, BL=0: bright backgrounds instead of blinking
  machine.Int(0x10, regs);
  for (int row = 1; row <= 24; ++row) {
    std::string line;
    for (int c = 0; c < 80; ++c) line += static_cast<char>(0xB0 + (row * 7 + c) % 48);
    Write(machine, row, 1, line, static_cast<uint8_t>(row * 16 + row % 16 + 1));
  }
  Write(machine, 3, 10, " emag window test ", 0x4F);
  int keys = 0;
  while (true) {
    regs = {};
    regs.ax = 0x1000;  // int 16h, AH=10h: read a key, waiting
    machine.Int(0x16, regs);
    char text[40];
    std::snprintf(text, sizeof text, "key %2d: %04X ", ++keys, regs.ax);
    Write(machine, 25, 1, text, 0x1E);
    if (regs.ax == 0x011B) break;
  }
  for (int row = 1; row <= 25; ++row) Write(machine, row, 1, std::string(80, ' '), 0x07);
  Write(machine, 1, 1, "closing screen", 0x0A);
  machine.run_time().Halt(kProbeExitStatus);
}

}  // namespace emag::host::sdl::testing
