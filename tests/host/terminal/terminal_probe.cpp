// A program for the terminal host that fails: it writes a row of text, lets a few frames pass
// and then throws an exception nobody catches ("throw") or aborts ("abort"), so that a test can
// see the terminal put back after a fatal error.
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
        if (how == "abort") std::abort();
        throw std::runtime_error("the probe fails");
      },
      options);
}
