// Programs for the terminal host that the whole runs need besides the magazine. Each writes
// "probe" in the top left corner, lets a few frames pass, then:
//   cursor  puts the BIOS cursor on row 5, column 10 (from 1), waits for a key and ends with
//           exit code 7;
//   throw   throws an exception nobody catches;
//   abort   aborts.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "src/host/terminal/terminal_host.h"

int main(int argc, char** argv) {
  const std::string how = argc > 1 ? argv[1] : "";
  emag::host::terminal::TerminalOptions options;
  return emag::host::terminal::RunTerminal(
      {},
      [&how](emag::pc::Machine& machine) {
        const uint8_t cells[] = {'p', 0x1E, 'r', 0x1E, 'o', 0x1E, 'b', 0x1E, 'e', 0x1E};
        machine.memory().CopyToText(0, cells, sizeof cells);
        for (int frame = 0; frame < 30; ++frame) machine.AdvanceToNextFrame();
        if (how == "cursor") {
          emag::pc::Regs regs;
          regs.ax = 0x0200;  // int 10h, AH=02h: set cursor position
          regs.dx = 4 << 8 | 9;
          machine.Int(0x10, regs);
          while (!machine.keyboard().Peek()) machine.AdvanceToNextFrame();
          machine.run_time().Halt(7);
        }
        if (how == "abort") std::abort();
        throw std::runtime_error("the probe fails");
      },
      options);
}
