// The scan-out of one frame timed by a plain loop, built both natively and as WebAssembly (run
// by Node), so that bench/web_bench.sh can compare the two in one run. The screen is the kind the
// reader shows most: every cell a different character and attribute, blinking off.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "src/pc/machine.h"
#include "src/pc/scanout.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
  emag::pc::Machine machine;
  auto& text = machine.memory().text();
  for (size_t i = 0; i < 4000; i += 2) {
    text[i] = static_cast<uint8_t>(i * 7 + 1);
    text[i + 1] = static_cast<uint8_t>(i * 13 + 3);
  }
  emag::pc::Frame frame;
  // A first pass warms the caches and, in WebAssembly, the compiler's top tier.
  for (int n = 0; n < frames / 10 + 1; ++n) {
    emag::pc::RenderFrame(machine.vga(), text, static_cast<uint64_t>(n), frame);
  }
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; n < frames; ++n) {
    emag::pc::RenderFrame(machine.vga(), text, static_cast<uint64_t>(n), frame);
  }
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  uint32_t sum = 0;
  for (uint32_t p : frame.pixels) sum += p;
  std::printf("scanout_us_per_frame %.2f checksum %08x\n", spent.count() / frames, sum);
  return 0;
}
