// The platform a DOS program is given: what the program can do on the PC, and nothing a host
// does to the machine.
//
// The program calls the BIOS and DOS through software interrupts (best through the typed calls
// of bios_calls.h and dos_calls.h, which load the registers and raise the interrupt), reads and
// writes ports and memory, turns interrupts off and on around its register writes, allocates
// from its heap, ends with an exit code and writes to the console and to standard output
// through its run time. Starting, stopping and advancing the machine, pushing keys, reading the
// adapter's state and drawing frames belong to the machine (machine.h), for hosts and tests.
#pragma once

#include <cstdint>

#include "src/pc/console.h"
#include "src/pc/memory.h"
#include "src/pc/regs.h"
#include "src/pc/run_time.h"

namespace emag::pc {

class Platform {
 public:
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Software interrupts: int 10h, 15h, 16h, 1Bh, 21h, 28h, 2Fh, 7Ah.
  virtual void Int(uint8_t vector, Regs& regs) = 0;
  // Port I/O. A word output is the byte to the port and the high byte to port + 1.
  virtual uint8_t In8(uint16_t port) = 0;
  virtual uint16_t In16(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
  virtual void Out16(uint16_t port, uint16_t value) = 0;
  // CLI/STI around the program's critical sections.
  virtual void Cli() = 0;
  virtual void Sti() = 0;

  // Real-mode memory: the text window and the BIOS data area.
  virtual Memory& memory() = 0;
  // The program's run time: heap, termination, run-time errors, standard output.
  virtual RunTime& run_time() = 0;
  // Console text output at the hardware cursor.
  virtual Console& console() = 0;

 protected:
  Platform() = default;
  ~Platform() = default;
};

}  // namespace emag::pc
