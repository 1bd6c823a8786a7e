// Screenshots of the window: the raw 720x400 frame and the frame in the shape the window shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "src/host/sdl/window_host.h"
#include "src/pc/scanout.h"

namespace emag::host::sdl {

struct ShotNames {
  int number = 0;
  std::string raw;     // "emag-0001.png"
  std::string shaped;  // "emag-0001-960x720.png"
};

// The names for shot `number` with the shaped picture `shape` big.
ShotNames ShotNamesFor(int number, WindowSize shape);

// The first shot from `first` on whose two files are both absent, so a shot never overwrites
// a file (an earlier run's, or one the user put there).
ShotNames NextShot(int first, WindowSize shape,
                   const std::function<bool(const std::string&)>& exists);

// The frame scaled to `size` as the window scales it: whole factors without filtering, then
// bilinear (`scale` sharp and integer), or bilinear alone (smooth). Pixels are 0x00RRGGBB.
std::vector<uint32_t> ScaleFrame(const pc::Frame& frame, WindowSize size, Scale scale);

// Writes both files into `dir`; false (and nothing more) when either cannot be written.
bool WriteShot(const std::filesystem::path& dir, const ShotNames& names, const pc::Frame& frame,
               WindowSize shape, Scale scale);

}  // namespace emag::host::sdl
