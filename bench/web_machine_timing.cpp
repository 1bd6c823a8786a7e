// The whole reader on virtual time, timed by a plain loop: the sample issue's intro and menus for
// a number of frames, as fast as the machine goes. The WebAssembly build is made twice, with and
// without Asyncify's instrumentation (the page's way of yielding to the browser), so that
// bench/web_bench.sh can say what the instrumentation costs; in both the host below can reach a
// suspending call, as the web host does, though it never makes one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/driver/program.h"
#include "src/pc/machine.h"

#if defined(__EMSCRIPTEN__) && defined(EMAG_TIMING_ASYNCIFY)
#include <emscripten.h>
EM_ASYNC_JS(void, Suspend, (), { await new Promise((resolve) => setTimeout(resolve, 0)); });
#else
void Suspend() {}
#endif

namespace {

class CountingHost : public emag::pc::Host {
 public:
  explicit CountingHost(uint64_t frames) : frames_(frames) {}
  void OnFrameBoundary(emag::pc::Machine& machine, uint64_t frame) override {
    // Space ends the intro once it has rolled; then the menus pulse.
    if (frame % 700 == 1) machine.keyboard().Push(0x3920);
    if (frame == frames_) machine.Stop(0);
    if (frame > frames_ * 2) Suspend();
  }

 private:
  uint64_t frames_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ISSUE_DIR [FRAMES]\n", argv[0]);
    return 2;
  }
  const uint64_t frames = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20000;
  emag::pc::MachineConfig config;
  config.data_dir = argv[1];
  emag::pc::Machine machine(config);
  CountingHost host(frames);
  machine.SetHost(&host);
  const auto start = std::chrono::steady_clock::now();
  machine.Run([](emag::pc::Machine& m) { emag::driver::RunProgram(m); });
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  std::printf("machine_us_per_frame %.2f frames %llu\n", spent.count() / static_cast<double>(frames),
              static_cast<unsigned long long>(machine.frame()));
  return 0;
}
