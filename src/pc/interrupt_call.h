// The one step under every typed BIOS and DOS call: raise a software interrupt with a set of
// registers and hand back what the service left in them.
#pragma once

#include <cstdint>

#include "src/pc/platform.h"
#include "src/pc/regs.h"

namespace emag::pc {

// Raises `vector` with the registers loaded as given (the others 0) and returns what the
// service left in them.
inline Regs Call(Platform& platform, uint8_t vector, Regs regs) {
  platform.Int(vector, regs);
  return regs;
}

}  // namespace emag::pc
