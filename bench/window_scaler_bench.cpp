// The window's scaler against the cheapest thing a frame can cost at the window's size: a
// memcpy of the window's pixels. The goal is a whole text frame scaled within three times it,
// at the default window on a 1920x1080 desktop (1296x972) and at full screen there (the 4:3
// picture 1440x1080 in the 1920x1080 screen).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/host/sdl/layout.h"
#include "src/host/sdl/scaler.h"
#include "src/pc/memory.h"
#include "src/pc/scanout.h"
#include "src/pc/vga.h"
#include "src/pc/vga_font.h"

namespace {

using emag::host::sdl::Aspect;
using emag::host::sdl::Placement;
using emag::host::sdl::Scale;
using emag::host::sdl::WindowSize;

// A mode 3 frame of mixed text, line characters and attributes with the BIOS font and palette.
emag::pc::Frame TextFrame() {
  emag::pc::VgaAdapter vga;
  vga.SetMode3Registers();
  for (unsigned i = 0; i < 64; ++i) {
    auto level = [i](unsigned strong, unsigned weak) {
      return static_cast<uint8_t>(((i >> strong) & 1) * 0x2A + ((i >> weak) & 1) * 0x15);
    };
    vga.dac()[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  vga.LoadGlyphs(0, 256, 16, emag::pc::kVgaFont8x16.data());
  std::array<uint8_t, emag::pc::kTextWindowBytes> text{};
  uint32_t seed = 12345;
  for (size_t i = 0; i < text.size(); i += 2) {
    seed = seed * 1103515245u + 12345u;
    text[i] = static_cast<uint8_t>(seed >> 16);
    text[i + 1] = static_cast<uint8_t>(seed >> 24);
  }
  emag::pc::Frame frame;
  emag::pc::RenderFrame(vga, text, 0, frame);
  return frame;
}

const WindowSize kWindows[] = {{1296, 972}, {1920, 1080}};

void BM_CopyWindow(benchmark::State& state) {
  const WindowSize window = kWindows[state.range(0)];
  const size_t pixels = static_cast<size_t>(window.width) * static_cast<size_t>(window.height);
  std::vector<uint32_t> from(pixels, 0x123456), to(pixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), pixels * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(window.width) + "x" + std::to_string(window.height));
}
BENCHMARK(BM_CopyWindow)->DenseRange(0, 1);

void ScaleInto(benchmark::State& state, Scale scale) {
  const WindowSize window = kWindows[state.range(0)];
  const Placement p = emag::host::sdl::PlacePicture(window, Aspect::k4By3, scale);
  const emag::pc::Frame frame = TextFrame();
  std::vector<uint32_t> out(static_cast<size_t>(window.width) * static_cast<size_t>(window.height));
  emag::host::sdl::FrameScaler scaler(emag::pc::Frame::kWidth, emag::pc::Frame::kHeight,
                                      p.dest.width, p.dest.height, p.prescale_x, p.prescale_y,
                                      p.linear);
  uint32_t* at = out.data() + static_cast<size_t>(p.dest.y) * static_cast<size_t>(window.width) +
                 static_cast<size_t>(p.dest.x);
  for (auto _ : state) {
    scaler.Scale(frame.pixels.data(), emag::pc::Frame::kWidth, at,
                 static_cast<size_t>(window.width), 0, p.dest.height);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(p.dest.width) + "x" + std::to_string(p.dest.height) + " in " +
                 std::to_string(window.width) + "x" + std::to_string(window.height));
}

void BM_ScaleSharp(benchmark::State& state) {
  ScaleInto(state, Scale::kSharp);
}
void BM_ScaleSmooth(benchmark::State& state) {
  ScaleInto(state, Scale::kSmooth);
}
void BM_ScaleInteger(benchmark::State& state) {
  ScaleInto(state, Scale::kInteger);
}
BENCHMARK(BM_ScaleSharp)->DenseRange(0, 1);
BENCHMARK(BM_ScaleSmooth)->DenseRange(0, 1);
BENCHMARK(BM_ScaleInteger)->DenseRange(0, 1);

}  // namespace

BENCHMARK_MAIN();
