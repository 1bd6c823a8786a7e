#include "src/driver/program.h"

namespace emag::driver {

void RunProgram(pc::Platform& platform, const Frame& frame, ShownObserver* observer) {
  // Code built for the 80186 checks the processor before any module starts.
  platform.run_time().CheckProcessor();
  Program program(platform, frame, observer);
  program.Run();
}

}  // namespace emag::driver
