// The program's entry: what a host runs inside pc::Machine::Run.
//
// The reader takes no command line. It checks the processor, initialises its modules in their
// fixed order, runs the start-up sequence, the main menu loop and the shutdown sequence, and
// ends with exit code 0 through the run time (which unwinds out of this call).
#pragma once

#include "src/pc/platform.h"

namespace emag::driver {

void RunProgram(pc::Platform& platform);

}  // namespace emag::driver
