#include "src/driver/program.h"

namespace emag::driver {

void RunProgram(pc::Platform& platform, const Frame& frame) {
  // Code built for the 80186 checks the processor before any module starts.
  platform.run_time().CheckProcessor();
  Program program(platform, frame);
  program.Run();
}

}  // namespace emag::driver
