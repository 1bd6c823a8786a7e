// The scan-out against the cheapest thing a frame can cost: filling the same 720x400 buffer
// with one colour. The goal is a full text frame within three times the fill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "src/pc/memory.h"
#include "src/pc/scanout.h"
#include "src/pc/vga.h"
#include "src/pc/vga_font.h"

namespace {

// Mode 3 with the BIOS font and palette, and a screen of mixed text, line characters and
// attributes, some of them blinking.
struct Screen {
  Screen() {
    vga.SetMode3Registers();
    for (unsigned i = 0; i < 64; ++i) {
      auto level = [i](unsigned strong, unsigned weak) {
        return static_cast<uint8_t>(((i >> strong) & 1) * 0x2A + ((i >> weak) & 1) * 0x15);
      };
      vga.dac()[i] = {level(2, 5), level(1, 4), level(0, 3)};
    }
    vga.LoadGlyphs(0, 256, 16, emag::pc::kVgaFont8x16.data());
    uint32_t seed = 12345;
    for (size_t i = 0; i < text.size(); i += 2) {
      seed = seed * 1103515245u + 12345u;
      text[i] = static_cast<uint8_t>(seed >> 16);
      text[i + 1] = static_cast<uint8_t>(seed >> 24);
    }
  }
  emag::pc::VgaAdapter vga;
  std::array<uint8_t, emag::pc::kTextWindowBytes> text{};
};

void BM_FillFrame(benchmark::State& state) {
  emag::pc::Frame frame;
  uint32_t colour = 0;
  for (auto _ : state) {
    std::fill(frame.pixels.begin(), frame.pixels.end(), ++colour);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillFrame);

void BM_RenderFrame(benchmark::State& state) {
  Screen screen;
  emag::pc::Frame frame;
  uint64_t frame_counter = 0;
  for (auto _ : state) {
    emag::pc::RenderFrame(screen.vga, screen.text, frame_counter++, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderFrame);

// The viewer's frame: panned by a pixel, split at line 320.
void BM_RenderSplitPannedFrame(benchmark::State& state) {
  Screen screen;
  screen.vga.SetCrtc(emag::pc::crtc::kLineCompare, 0x40);
  screen.vga.SetCrtc(emag::pc::crtc::kOverflow, 0x1F);
  // Line compare bit 9 (CR09 bit 6) clear, as the viewer leaves it.
  screen.vga.SetCrtc(emag::pc::crtc::kMaximumScanLine, 0x0F);
  screen.vga.SetCrtc(emag::pc::crtc::kStartAddressHigh, 0x07);
  screen.vga.SetCrtc(emag::pc::crtc::kStartAddressLow, 0xD0);
  screen.vga.SetCrtc(emag::pc::crtc::kPresetRowScan, 5);
  screen.vga.SetAttribute(emag::pc::attr::kHorizontalPelPanning, 0);
  screen.vga.LatchAtRetraceStart();
  screen.vga.LatchAtRetraceEnd();
  emag::pc::Frame frame;
  uint64_t frame_counter = 0;
  for (auto _ : state) {
    emag::pc::RenderFrame(screen.vga, screen.text, frame_counter++, frame);
    benchmark::DoNotOptimize(frame.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RenderSplitPannedFrame);

}  // namespace

BENCHMARK_MAIN();
