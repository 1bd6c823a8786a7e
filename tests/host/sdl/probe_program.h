// A small program for the window host's end-to-end tests: a screen at rest (no blinking, no
// cursor) in many colours and with line-drawing characters, which shows every key word it reads
// on its bottom row, and ends with status 3 on Esc after writing a closing screen.
#pragma once

#include "src/pc/machine.h"

namespace emag::host::sdl::testing {

inline constexpr int kProbeExitStatus = 3;

void ProbeProgram(pc::Machine& machine);

}  // namespace emag::host::sdl::testing
