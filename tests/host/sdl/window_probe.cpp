// Runs the probe program in the window host: window_probe [aspect off|4:3] [scale S] [size WxH]
// [shots DIR] [pace display].
#include <cstdio>
#include <string>

#include "src/host/sdl/window_host.h"
#include "tests/host/sdl/probe_program.h"

int main(int argc, char** argv) {
  emag::host::sdl::WindowOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "aspect") {
      options.aspect =
          value == "off" ? emag::host::sdl::Aspect::kOff : emag::host::sdl::Aspect::k4By3;
    } else if (name == "scale") {
      options.scale = value == "integer"  ? emag::host::sdl::Scale::kInteger
                      : value == "smooth" ? emag::host::sdl::Scale::kSmooth
                                          : emag::host::sdl::Scale::kSharp;
    } else if (name == "size") {
      emag::host::sdl::WindowSize size;
      if (std::sscanf(value.c_str(), "%dx%d", &size.width, &size.height) == 2) options.size = size;
    } else if (name == "shots") {
      options.shots_dir = value;
    } else if (name == "pace") {
      options.pace =
          value == "display" ? emag::host::sdl::Pace::kDisplay : emag::host::sdl::Pace::kReal;
    }
  }
  return emag::host::sdl::RunWindow({}, emag::host::sdl::testing::ProbeProgram, options);
}
