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

// Where screenshots go when no --shots is given: an `emag` folder in the user's pictures
// folder, which is what `xdg-user-dir PICTURES` prints (`xdg_pictures`, empty when it printed
// nothing or could not run; it prints the home folder itself when none is set up), else
// ~/Pictures; without a home folder, the current directory.
std::filesystem::path DefaultShotsDir(const std::string& xdg_pictures, const char* home);

// What `xdg-user-dir PICTURES` prints, without its line break; empty when it cannot run.
std::string XdgPicturesDir();

// Writes both files into `dir`; false (and nothing more) when either cannot be written.
bool WriteShot(const std::filesystem::path& dir, const ShotNames& names, const pc::Frame& frame,
               WindowSize shape, Scale scale);

}  // namespace emag::host::sdl
