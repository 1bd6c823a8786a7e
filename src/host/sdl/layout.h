// Where the 720x400 frame goes in the window, and how it is scaled there.
//
// The frame has the shape of the picture on the monitor it was made for: 4:3 (960x720 at its
// natural size) or, with square pixels, 720x400. Sizes are in drawable pixels, which on a HiDPI
// screen are more than the window's desktop units.
#pragma once

#include "src/host/sdl/window_host.h"

namespace emag::host::sdl {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The picture's natural size: 960x720 for 4:3, 720x400 with square pixels.
WindowSize PictureShape(Aspect aspect);

// The window's size when none is asked for: the largest size of the picture's shape that fits
// 90 % of the desktop's usable area.
WindowSize DefaultWindowSize(WindowSize usable_desktop, Aspect aspect);

// How a frame is drawn: first scaled by whole factors without filtering (prescale_x by
// prescale_y), then, if `linear`, filtered to `dest`; without `linear` the prescaled frame is
// exactly `dest`.
struct Placement {
  Rect dest;
  int prescale_x = 1;
  int prescale_y = 1;
  bool linear = true;
  friend bool operator==(const Placement&, const Placement&) = default;
};

Placement PlacePicture(WindowSize drawable, Aspect aspect, Scale scale);

}  // namespace emag::host::sdl
