// Small programs for the emulated PC that the hosts' tests run: a still screen and a key reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "src/pc/machine.h"

namespace emag::host::testing {

inline void HideCursor(pc::Machine& machine) {
  pc::Regs regs;
  regs.ax = 0x0100;  // int 10h, AH=01h: cursor shape; CH bit 5 hides it
  regs.cx = 0x2000;
  machine.Int(0x10, regs);
}

// Keeps the screen still except where `each_frame` changes it, frame by frame.
inline std::function<void(pc::Machine&)> StillScreen(std::function<void(pc::Machine&)> each_frame) {
  return [each_frame](pc::Machine& machine) {
    HideCursor(machine);
    for (;;) {
      each_frame(machine);
      machine.AdvanceToNextFrame();
    }
  };
}

// Whether the key reader also writes each key's character to the screen (so that every key
// read changes a frame) or leaves the screen as it is.
enum class KeyEcho { kNone, kOnScreen };

// Reads keys through the BIOS and logs each with the frame it was read in, until Esc.
inline std::function<void(pc::Machine&)> KeyReader(std::vector<std::pair<uint16_t, uint64_t>>& log,
                                                   KeyEcho echo = KeyEcho::kNone) {
  return [&log, echo](pc::Machine& machine) {
    HideCursor(machine);
    for (;;) {
      pc::Regs regs;
      regs.ax = 0x1000;  // int 16h, AH=10h: read a key, waiting for one
      machine.Int(0x16, regs);
      log.emplace_back(regs.ax, machine.frame());
      if (echo == KeyEcho::kOnScreen) {
        const size_t cell = (log.size() - 1) % 2000 * 2;
        machine.memory().text()[cell] = static_cast<uint8_t>(regs.ax);
      }
      if (regs.ax == 0x011B) machine.run_time().Halt(5);
    }
  };
}

}  // namespace emag::host::testing
