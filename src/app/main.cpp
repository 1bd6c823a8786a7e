// emag: reads the command line, then runs the magazine under the headless host or in a window.
#include <iostream>
#include <string>
#include <vector>

#include "src/app/run.h"
#include "src/driver/program.h"
#include "src/host/common/final_screen.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return emag::app::RunCommandLine(
      arguments,
      emag::app::ProgramEntry([](emag::pc::Machine& machine, const emag::driver::Frame& frame,
                                 emag::driver::ShownObserver& shown) {
        emag::driver::RunProgram(machine, frame, &shown);
      }),
      std::cout, std::cerr, emag::host::StandardOutputIsTerminal());
}
