#include "src/driver/program.h"

#include "src/driver/driver.h"

namespace emag::driver {

void RunProgram(pc::Machine& machine) {
  // Code built for the 80186 checks the processor before any module starts.
  machine.run_time().CheckProcessor();
  Program program(machine);
  program.Run();
}

}  // namespace emag::driver
